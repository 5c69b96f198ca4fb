#include "host/app/PendingOutput.h"

#include "core/files/KXFileInfo.h"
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
#include <vector>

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
    return stat(path.c_str(), &named) == 0 && fstat(descriptor, &opened) == 0 &&
           KXFileInfo::s_GetIsSameFile(named, opened);
}

// A file in a run's folder that names the folder by its whole path. A run writes it while it holds the folder's lock,
// so a folder with it is a run's that goes on or has ended, and one without it is a person's, or a copy of a run's
// under another name or in another folder.
constexpr char kMarkName[] = ".orvane-run";

std::string GetMark(const fs::path& folder)
{
    return "orvane writes a file in this folder, " + folder.string() + ", and removes the folder when that run ends.\n";
}

// The same for every path that leads to the folder, through links or not.
fs::path GetRealFolder(const fs::path& folder)
{
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    return error ? folder : real;
}

bool WriteMark(int folder, const fs::path& folderPath)
{
    const int descriptor = openat(folder, kMarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const std::string mark = GetMark(folderPath);
    const bool written = write(descriptor, mark.data(), mark.size()) == static_cast<ssize_t>(mark.size());
    return close(descriptor) == 0 && written;
}

enum class EMark
{
    kNone,
    // Only its start, as a run killed while it wrote it leaves it.
    kCut,
    kWhole,
};

EMark ReadMark(int folder, const fs::path& folderPath)
{
    const int descriptor = openat(folder, kMarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return EMark::kNone;
    const std::string mark = GetMark(folderPath);
    std::string content(mark.size() + 1, '\0');
    struct stat status;
    const ssize_t size = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
                             ? read(descriptor, content.data(), content.size())
                             : -1;
    close(descriptor);
    if (size < 0 || static_cast<size_t>(size) > mark.size())
        return EMark::kNone;
    content.resize(static_cast<size_t>(size));
    if (!mark.starts_with(content))
        return EMark::kNone;
    return content.size() == mark.size() ? EMark::kWhole : EMark::kCut;
}

bool GetHoldsOnlyTheMark(const fs::path& folder)
{
    std::error_code error;
    size_t entries = 0;
    bool onlyMark = false;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        onlyMark = ++entries == 1 && entry->path().filename() == kMarkName;
    return !error && onlyMark;
}

// The mark goes last, so that a removal cut short, by a kill or at a file that may not go, leaves a folder that a later
// run still takes for a run's. The first error, if any.
std::error_code RemoveMarkedFolder(const fs::path& folder)
{
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (entry->path().filename() != kMarkName)
            entries.push_back(entry->path());
    if (error == std::errc::no_such_file_or_directory)
        return {};
    for (const fs::path& entry : entries)
    {
        std::error_code failed;
        fs::remove_all(entry, failed);
        if (!error)
            error = failed;
    }
    if (error)
        return error;
    fs::remove(folder / kMarkName, error);
    if (!error)
        fs::remove(folder, error);
    return error;
}

// A run holds the lock of its folder until it has removed it, so one whose lock can be taken was left by a run that
// has ended, killed say. Only the user's own are looked at, and the mode does not count: some volumes keep none.
void RemoveLeftovers(const fs::path& folder)
{
    const fs::path realFolder = GetRealFolder(folder);
    std::error_code error;
    for (fs::directory_iterator entries(folder, error), end; !error && entries != end; entries.increment(error))
    {
        const fs::path path = entries->path();
        const std::string name = path.filename();
        struct stat status;
        if (name.size() != kFolderPattern.size() || !name.starts_with(kFolderPrefix) ||
            lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
            continue;
        const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // One without the mark goes only where it is empty, as a run killed before it marked its folder leaves it, or
        // holds no more than the start of the mark, as one killed while it wrote it does: removing it loses nothing.
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && GetIsSameEntry(path, descriptor))
        {
            const EMark mark = ReadMark(descriptor, realFolder / name);
            if (mark == EMark::kWhole)
                RemoveMarkedFolder(path);
            else
            {
                if (mark == EMark::kCut && GetHoldsOnlyTheMark(path))
                    unlinkat(descriptor, kMarkName, 0);
                rmdir(path.c_str());
            }
        }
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
    // The file in the hidden folder has a longer path than the target, which may still fit.
    const std::string output = "output" + GetPlainExtension(target);
    const size_t longest =
        (folder / kFolderPattern / (output.size() > sizeof(kMarkName) ? output : kMarkName)).native().size();
    if (const long pathMax = pathconf(folder.c_str(), _PC_PATH_MAX); pathMax > 0 && longest >= size_t(pathMax))
        throw Failure("cannot write " + target.string() + ": the path of its file in the hidden folder " +
                      std::string(kFolderPattern) + " would be " + std::to_string(longest) +
                      " bytes, and the system takes " + std::to_string(pathMax - 1));
    RemoveLeftovers(folder);

    // Locked before anyone may take it for a leftover; one that a leftover's remover took meanwhile is gone.
    for (;;)
    {
        std::string path = folder / kFolderPattern;
        if (!mkdtemp(path.data()))
            throw Failure::OfSystem("cannot write " + target.string());
        m_Path = fs::path(path) / output;
        m_nFolderLock = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_nFolderLock >= 0)
        {
            // Where the volume keeps no locks, the folder has no guard, but no run can take another's either.
            flock(m_nFolderLock, LOCK_EX);
            if (!GetIsSameEntry(path, m_nFolderLock))
                errno = ENOENT;
            else if (WriteMark(m_nFolderLock, GetRealFolder(folder) / fs::path(path).filename()))
                return;
        }
        const Failure failure = Failure::OfSystem("cannot write " + target.string());
        if (errno != ENOENT)
        {
            Remove();
            throw failure;
        }
        if (m_nFolderLock >= 0)
            close(m_nFolderLock);
        m_nFolderLock = -1;
        m_Path.clear();
    }
}

PendingOutput::~PendingOutput()
{
    Remove();
}

std::string PendingOutput::Remove()
{
    if (m_Path.empty())
        return {};
    const fs::path folder = m_Path.parent_path();
    m_Path.clear();
    const std::error_code error = RemoveMarkedFolder(folder);
    if (m_nFolderLock >= 0)
        close(m_nFolderLock);
    m_nFolderLock = -1;
    return error ? "the hidden folder " + folder.string() + " cannot be removed: " + error.message() : "";
}

int64_t PendingOutput::Commit(bool mayBeEmpty)
{
    // A link that a program left in its file's place is none: the output's name would lead wherever it leads.
    struct stat status;
    if (lstat(m_Path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || (status.st_size == 0 && !mayBeEmpty))
        throw Failure("the encoder wrote no file for " + m_Target.string());
    // Nor is another name of a file that was there, which would take the old file's mode, owner and group.
    if (status.st_nlink > 1)
        throw Failure("the encoder wrote no file for " + m_Target.string() +
                      ", only another name of one that was there");
    const auto size = static_cast<int64_t>(status.st_size);

    if (renameat2(AT_FDCWD, m_Path.c_str(), AT_FDCWD, m_File.c_str(), RENAME_NOREPLACE) == 0)
        return size;
    // Some file systems cannot keep a name from being replaced, which only a name that is taken needs.
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
        throw Failure::OfSystem("cannot write " + m_Target.string());

    // The name is taken, or the file system cannot tell. An old file goes only once the new one is on the disk, and
    // the new one takes its owner, group and mode; where the name is a link, the file it led to is replaced.
    CheckTarget();
    errno = 0;
    if (!FlushToDisk(m_Path) ||
        !KXFileSystem::SafeReplaceFile(ToLibraryName(m_File), ToLibraryName(m_Path), /*minimumSize=*/0,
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
