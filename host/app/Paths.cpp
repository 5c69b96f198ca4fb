#include "host/app/Paths.h"

#include "host/app/Failure.h"

#include <climits>
#include <filesystem>

KXString ToLibraryPath(const std::string& path)
{
    const std::string absolute = std::filesystem::absolute(path);
    // A name that the system reaches from the current folder may have a full path that it takes from nobody.
    if (absolute.size() >= PATH_MAX)
        throw Failure("cannot reach " + path + ": its full path would be " + std::to_string(absolute.size()) +
                      " bytes, and the system takes " + std::to_string(PATH_MAX - 1));
    const KXString text(absolute);
    if (text.ToUTF8() != absolute)
        throw Failure("the path " + absolute + " is not valid UTF-8");
    return text;
}
