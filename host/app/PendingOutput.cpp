#include "host/app/PendingOutput.h"

#include "core/files/KXFileSystem.h"
#include "core/text/KXCharacterHelper.h"
#include "host/app/Failure.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Only letters and digits, in lower case, mean the same to every library and program on the way.
std::string GetPlainExtension(const fs::path& file)
{
    std::string extension = file.extension();
    if (extension.size() < 2 || !std::all_of(extension.begin() + 1, extension.end(),
                                             [](unsigned char c) { return c < 0x80 && std::isalnum(c); }))
        return ".tmp";
    for (char& c : extension)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return extension;
}

bool FlushToDisk(const fs::path& file)
{
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool flushed = fdatasync(descriptor) == 0 || errno == EINVAL;
    close(descriptor);
    return flushed;
}

// Any name, such as one that is not UTF-8, leads to the same file.
KXString ToLibraryName(const fs::path& path)
{
    return KXString(KXCharacterHelper::DecodeFileSystemName(path.native()));
}

} // namespace

PendingOutput::PendingOutput(const fs::path& target, bool replace) : m_Target(target), m_bReplace(replace)
{
    CheckTarget();
    std::string folder = target.parent_path() / ".orvane-XXXXXX";
    if (!mkdtemp(folder.data()))
        throw Failure::OfSystem("cannot write " + target.string());
    m_Path = fs::path(folder) / ("output" + GetPlainExtension(target));
}

PendingOutput::~PendingOutput()
{
    std::error_code ignored;
    fs::remove_all(m_Path.parent_path(), ignored);
}

int64_t PendingOutput::Commit(bool mayBeEmpty)
{
    std::error_code error;
    const auto size = static_cast<int64_t>(fs::file_size(m_Path, error));
    if (error || (size == 0 && !mayBeEmpty))
        throw Failure("the encoder wrote no file for " + m_Target.string());

    if (renameat2(AT_FDCWD, m_Path.c_str(), AT_FDCWD, m_Target.c_str(), RENAME_NOREPLACE) == 0)
        return size;

    // The name is taken, or the file system cannot tell. An old file goes only once the new one is on the disk, and
    // the new one takes its owner, group and mode; where the name is a link, the file it leads to is replaced.
    CheckTarget();
    errno = 0;
    if (!FlushToDisk(m_Path) ||
        !KXFileSystem::SafeReplaceFile(ToLibraryName(m_Target), ToLibraryName(m_Path), /*minimumSize=*/0,
                                       /*deleteNewOnFailure=*/false, /*keepTimeInfo=*/false))
        throw errno != 0 ? Failure::OfSystem("cannot replace " + m_Target.string())
                         : Failure("cannot replace " + m_Target.string());
    return size;
}

void PendingOutput::CheckTarget() const
{
    std::error_code ignored;
    const fs::file_status status = fs::status(m_Target, ignored);
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw Failure(m_Target.string() + " exists and is not a regular file");
    if (!m_bReplace && fs::exists(fs::symlink_status(m_Target, ignored)))
        throw Failure(m_Target.string() + " exists; give --force to replace it");
}
