#include "host/app/PendingOutput.h"

#include "core/files/KXFileSystem.h"
#include "core/text/KXCharacterHelper.h"
#include "host/app/Failure.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

constexpr std::string_view kFolderPrefix = ".orvane-";
constexpr std::string_view kFolderPattern = ".orvane-XXXXXX"; // As mkdtemp takes it.

// The file that the name leads to, in whose folder the new file takes its place by a rename on one volume.
fs::path GetFile(const fs::path& target)
{
    const KXString file = KXFileSystem::FollowLinks(ToLibraryName(fs::absolute(target)));
    if (file.IsEmpty())
        throw Failure::OfSystem("cannot replace " + target.string());
    return file.ToFileSystemName();
}

bool GetIsSameEntry(const fs::path& path, int descriptor)
{
    struct stat named, opened;
    return stat(path.c_str(), &named) == 0 && fstat(descriptor, &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// What a run puts in its folder: its output, and the copy that a replace from another volume names where the folder
// holds no file without a name.
bool GetIsRunsEntry(const fs::directory_entry& entry)
{
    const std::string name = entry.path().filename();
    std::error_code error;
    return entry.is_regular_file(error) && !entry.is_symlink(error) &&
           (name.starts_with(KXFileSystem::kReplacementCopyPrefix) ||
            (name.starts_with("output.") && GetPlainExtension(name) == name.substr(std::string_view("output").size())));
}

// A folder that a run made and left, and nobody else's that happens to have such a name: made private, as mkdtemp makes
// it, and holding nothing but what a run puts there.
bool GetIsRunsFolder(const fs::path& path, const struct stat& status)
{
    if ((status.st_mode & ALLPERMS) != S_IRWXU)
        return false;
    std::error_code error;
    for (fs::directory_iterator entries(path, error), end; entries != end; entries.increment(error))
        if (error || !GetIsRunsEntry(*entries))
            return false;
    return !error;
}

// A run holds the lock of its folder until it has removed it, so one whose lock can be taken was left by a run that
// has ended, killed say. Only the user's own are looked at.
void RemoveLeftovers(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator entries(folder, error), end; !error && entries != end; entries.increment(error))
    {
        const fs::path path = entries->path();
        const std::string name = path.filename();
        struct stat status;
        if (name.size() != kFolderPattern.size() || !name.starts_with(kFolderPrefix) ||
            lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid() ||
            !GetIsRunsFolder(path, status))
            continue;
        const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        std::error_code ignored;
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && GetIsSameEntry(path, descriptor))
            fs::remove_all(path, ignored);
        close(descriptor);
    }
}

} // namespace

PendingOutput::PendingOutput(const fs::path& target, bool replace)
    : m_Target(target), m_bReplace(replace), m_File(GetFile(target))
{
    CheckTarget();
    const fs::path folder = m_File.parent_path();
    if (const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
        longest > 0 && target.filename().native().size() > static_cast<size_t>(longest))
    {
        errno = ENAMETOOLONG;
        throw Failure::OfSystem("cannot write " + target.string());
    }
    RemoveLeftovers(folder);

    // Locked before anyone may take it for a leftover; one that a leftover's remover took meanwhile is gone.
    for (;;)
    {
        std::string path = folder / kFolderPattern;
        if (!mkdtemp(path.data()))
            throw Failure::OfSystem("cannot write " + target.string());
        m_nFolderLock = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_nFolderLock < 0 && errno == ENOENT)
            continue;
        if (m_nFolderLock < 0)
            throw Failure::OfSystem("cannot write " + target.string());
        const bool locked = flock(m_nFolderLock, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (locked && GetIsSameEntry(path, m_nFolderLock))
        {
            m_Path = fs::path(path) / ("output" + GetPlainExtension(target));
            return;
        }
        close(m_nFolderLock);
    }
}

PendingOutput::~PendingOutput()
{
    std::error_code ignored;
    fs::remove_all(m_Path.parent_path(), ignored);
    close(m_nFolderLock);
}

int64_t PendingOutput::Commit(bool mayBeEmpty)
{
    std::error_code error;
    const auto size = static_cast<int64_t>(fs::file_size(m_Path, error));
    if (error || (size == 0 && !mayBeEmpty))
        throw Failure("the encoder wrote no file for " + m_Target.string());

    if (renameat2(AT_FDCWD, m_Path.c_str(), AT_FDCWD, m_File.c_str(), RENAME_NOREPLACE) == 0)
        return size;
    // Some file systems cannot keep a name from being replaced, which only a name that is taken needs.
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
        throw Failure::OfSystem("cannot write " + m_Target.string());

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
