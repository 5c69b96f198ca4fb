#include "host/app/Paths.h"

#include "host/app/Failure.h"

#include <filesystem>

KXString ToLibraryPath(const std::string& path)
{
    const std::string absolute = std::filesystem::absolute(path);
    const KXString text(absolute);
    if (text.ToUTF8() != absolute)
        throw Failure("the path " + absolute + " is not valid UTF-8");
    return text;
}
