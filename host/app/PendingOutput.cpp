#include "host/app/PendingOutput.h"

#include "core/files/KXFileInfo.h"
#include "core/files/KXFileSystem.h"
#include "core/text/KXCharacterHelper.h"
#include "host/app/Failure.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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

// The output that a program left in an open folder, itself and no link. A program may have left its file without read
// access for its own user.
int OpenOutput(int folder, const std::string& name)
{
    const int descriptor = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    return descriptor >= 0 || errno != EACCES
               ? descriptor
               : openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// The file that a name in an open folder names, itself and no link, reaches the disk. False, with the reason in errno,
// where it cannot; a file that cannot be synced at all, on a volume that keeps no such promise, counts as synced.
bool SyncEntry(int folder, const std::string& name)
{
    const int descriptor = OpenOutput(folder, name);
    if (descriptor < 0)
        return false;
    const bool synced = fsync(descriptor) == 0 || errno == EINVAL;
    const int error = errno;
    close(descriptor);
    errno = error;
    return synced;
}

// A new name reaches the disk with its folder, which a descriptor that only holds the place cannot sync. A folder that
// fails to sync leaves the output in place all the same, as a replace does, and the run says it is written.
void SyncFolder(int folder)
{
    const int opened = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return;
    fsync(opened);
    close(opened);
}

// Any name, such as one that is not UTF-8, leads to the same file.
KXString ToLibraryName(const fs::path& path)
{
    return KXString(KXCharacterHelper::DecodeFileSystemName(path.native()));
}

std::error_code GetLastError()
{
    return {errno, std::system_category()};
}

constexpr std::string_view kFolderPrefix = ".orvane-";
constexpr size_t kFolderNameBytes = std::string_view(".orvane-XXXXXX").size();

std::string MakeFolderName()
{
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
    std::string name(kFolderPrefix);
    while (name.size() < kFolderNameBytes)
        name += kLetters[pick(random)];
    return name;
}

// The file that the name leads to, in whose folder the new file takes its place by a rename on one volume.
fs::path GetFile(const fs::path& target)
{
    const KXString file = KXFileSystem::FollowLinks(ToLibraryName(fs::absolute(target)));
    if (file.IsEmpty())
        throw Failure::OfSystem("cannot replace " + target.string());
    return file.ToFileSystemName();
}

// A path to an entry of a folder that this process holds open, which every process of the same user can follow while
// this one runs. A child need not inherit the descriptor, so a program that closes what it inherited, or one that a
// shell starts without it, still reaches the same folder.
fs::path GetHeldPath(int folder, const std::string& name = {})
{
    const fs::path held = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(folder);
    return name.empty() ? held : held / name;
}

// The entry itself, never what a link leads to: ELOOP for a link. A file that the process may not read is opened as a
// path, which still gives its access.
int OpenEntry(int folder, const std::string& name)
{
    const int descriptor = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return descriptor >= 0 || errno != EACCES ? descriptor
                                              : openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

bool GetIsSameEntry(int folder, const std::string& name, int descriptor)
{
    struct stat named, opened;
    return fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(descriptor, &opened) == 0 &&
           KXFileInfo::s_GetIsSameFile(named, opened);
}

// The names in an open folder, without "." and "..". False, with the reason in errno, when it cannot be read.
bool ListFolder(int folder, std::vector<std::string>& names)
{
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const entries = listed < 0 ? nullptr : fdopendir(listed);
    if (!entries)
    {
        if (listed >= 0)
            close(listed);
        return false;
    }
    errno = 0;
    while (const dirent* entry = readdir(entries))
    {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    const int error = errno;
    closedir(entries);
    errno = error;
    return error == 0;
}

// A file in a run's folder that names the folder by its whole path, and by its device and its number there. A run
// writes it while it holds the folder's lock, so a folder with it is a run's that goes on or has ended, and one without
// it is a person's, or a copy of a run's under another name or in another folder. Either tells a run's folder: the
// numbers where another path leads to it, as a bind mount does, and the path where a volume numbers its files afresh,
// as exFAT does once it is mounted again.
constexpr std::string_view kMarkName = ".orvane-run";
constexpr std::string_view kMarkStart = "orvane writes a file in this folder, ";
constexpr std::string_view kMarkEnd = "), and removes the folder when that run ends.\n";
constexpr std::string_view kMarkNumbers = " (device ";

std::string GetMarkNumbers(const struct stat& folder)
{
    return std::string(kMarkNumbers) + std::to_string(folder.st_dev) + ", inode " + std::to_string(folder.st_ino);
}

std::string GetMark(const fs::path& folder, const struct stat& status)
{
    return std::string(kMarkStart) + folder.string() + GetMarkNumbers(status) + std::string(kMarkEnd);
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
    struct stat status;
    if (fstat(folder, &status) != 0)
        return false;
    const int descriptor = openat(folder, kMarkName.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const std::string mark = GetMark(folderPath, status);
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

// Whether the text between the path and the end of a mark holds two numbers in their places.
bool GetIsNumbers(std::string_view text)
{
    const auto isNumber = [](std::string_view digits) {
        return !digits.empty() &&
               std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    constexpr std::string_view kBetween = ", inode ";
    if (!text.starts_with(kMarkNumbers))
        return false;
    text.remove_prefix(kMarkNumbers.size());
    const size_t between = text.find(kBetween);
    return between != std::string_view::npos && isNumber(text.substr(0, between)) &&
           isNumber(text.substr(between + kBetween.size()));
}

// Whether the volume keeps a file's number for as long as the file is there. FAT and exFAT give their files numbers
// afresh each time they are mounted, and a FUSE volume those that its program chooses, so that there a copy of a run's
// folder may come to bear the number that the run's mark names.
bool GetKeepsNumbers(int folder)
{
    constexpr long kFuse = 0x65735546, kFat = 0x4d44, kExfat = 0x2011bab0;
    struct statfs volume;
    return fstatfs(folder, &volume) == 0 && volume.f_type != kFuse && volume.f_type != kFat && volume.f_type != kExfat;
}

EMark ReadMark(int folder, const fs::path& folderPath)
{
    struct stat folderStatus;
    if (fstat(folder, &folderStatus) != 0)
        return EMark::kNone;
    const int descriptor = openat(folder, kMarkName.data(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return EMark::kNone;
    const std::string mark = GetMark(folderPath, folderStatus);
    constexpr size_t kLongestMark = PATH_MAX + 256;
    std::string content(kLongestMark + 1, '\0');
    struct stat status;
    const ssize_t size = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
                             ? read(descriptor, content.data(), content.size())
                             : -1;
    close(descriptor);
    if (size < 0 || static_cast<size_t>(size) > kLongestMark)
        return EMark::kNone;
    content.resize(static_cast<size_t>(size));

    const std::string pathStart = std::string(kMarkStart) + folderPath.string();
    const std::string numbersEnd = GetMarkNumbers(folderStatus) + std::string(kMarkEnd);
    const std::string_view text = content;
    const bool samePath = text.starts_with(pathStart) && text.ends_with(kMarkEnd) &&
                          text.size() >= pathStart.size() + kMarkEnd.size() &&
                          GetIsNumbers(text.substr(pathStart.size(), text.size() - pathStart.size() - kMarkEnd.size()));
    const bool sameFolder = text.starts_with(kMarkStart) && text.ends_with(numbersEnd) &&
                            text.size() >= kMarkStart.size() + numbersEnd.size() && GetKeepsNumbers(folder);
    if (samePath || sameFolder)
        return EMark::kWhole;
    return mark.starts_with(content) ? EMark::kCut : EMark::kNone;
}

bool GetHoldsOnlyTheMark(int folder)
{
    std::vector<std::string> names;
    return ListFolder(folder, names) && names.size() == 1 && names.front() == kMarkName;
}

// Removes what an open folder holds, or all but its mark, relative to the folder and each folder in it as it is opened:
// a link goes as a link, whatever it leads to. The first error, if any.
std::error_code RemoveContent(int folder, bool keepMark)
{
    std::vector<std::string> names;
    if (!ListFolder(folder, names))
        return GetLastError();
    std::error_code first;
    const auto note = [&first](bool done) {
        if (!done && errno != ENOENT && !first)
            first = GetLastError();
    };
    for (const std::string& name : names)
    {
        if (keepMark && name == kMarkName)
            continue;
        struct stat status;
        if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        {
            note(false);
            continue;
        }
        if (!S_ISDIR(status.st_mode))
        {
            note(unlinkat(folder, name.c_str(), 0) == 0);
            continue;
        }
        const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0)
        {
            note(false);
            continue;
        }
        const std::error_code error = RemoveContent(inner, /*keepMark=*/false);
        close(inner);
        if (error && !first)
            first = error;
        note(unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0);
    }
    return first;
}

// Removes the folder's entry in its parent only while the entry is the folder: one that another put in its place,
// such as a link, stays.
std::error_code RemoveEmptyFolder(int parent, const std::string& name, int folder)
{
    if (!GetIsSameEntry(parent, name, folder))
        return std::make_error_code(std::errc::no_such_file_or_directory);
    return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? std::error_code() : GetLastError();
}

// The mark goes last, so that a removal cut short, by a kill or at a file that may not go, leaves a folder that a later
// run still takes for a run's. The first error, if any.
std::error_code RemoveMarkedFolder(int parent, const std::string& name, int folder)
{
    if (const std::error_code error = RemoveContent(folder, /*keepMark=*/true))
        return error;
    if (unlinkat(folder, kMarkName.data(), 0) != 0 && errno != ENOENT)
        return GetLastError();
    return RemoveEmptyFolder(parent, name, folder);
}

// A run holds the lock of its folder until it has removed it, so one whose lock can be taken was left by a run that
// has ended, killed say. Only the user's own are looked at, and the mode does not count: some volumes keep none.
void RemoveLeftovers(int parent, const fs::path& realParent)
{
    std::vector<std::string> names;
    ListFolder(parent, names);
    for (const std::string& name : names)
    {
        struct stat status;
        if (name.size() != kFolderNameBytes || !name.starts_with(kFolderPrefix) ||
            fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != geteuid())
            continue;
        const int descriptor = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // One without the mark goes only where it is empty, as a run killed before it marked its folder leaves it, or
        // holds no more than the start of the mark, as one killed while it wrote it does: removing it loses nothing.
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && GetIsSameEntry(parent, name, descriptor))
        {
            const EMark mark = ReadMark(descriptor, realParent / name);
            if (mark == EMark::kWhole)
                RemoveMarkedFolder(parent, name, descriptor);
            else
            {
                if (mark == EMark::kCut && GetHoldsOnlyTheMark(descriptor))
                    unlinkat(descriptor, kMarkName.data(), 0);
                RemoveEmptyFolder(parent, name, descriptor);
            }
        }
        close(descriptor);
    }
}

// The owner that the volume gives a file that this process makes in the folder: the process's user, except on a volume
// that keeps no owners, such as exFAT, which gives every file the one that it was mounted with.
uid_t GetOwnerOfNewFiles(int folder)
{
    const std::string name = MakeFolderName() + ".owner";
    const int descriptor = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return geteuid();
    struct stat status;
    const uid_t owner = fstat(descriptor, &status) == 0 ? status.st_uid : geteuid();
    if (GetIsSameEntry(folder, name, descriptor))
        unlinkat(folder, name.c_str(), 0);
    close(descriptor);
    return owner;
}

// Whether a folder that the process opened by a name that another may change is the empty one that it made there: one
// that another user put in its place is that user's.
bool GetIsNewFolder(int parent, int folder)
{
    struct stat status;
    std::vector<std::string> names;
    return fstat(folder, &status) == 0 && S_ISDIR(status.st_mode) &&
           (status.st_uid == geteuid() || status.st_uid == GetOwnerOfNewFiles(parent)) && ListFolder(folder, names) &&
           names.empty();
}

} // namespace

PendingOutput::PendingOutput(const fs::path& target, bool replace)
    : m_Target(target), m_bReplace(replace), m_File(GetFile(target))
{
    CheckTarget();
    const fs::path folder = m_File.parent_path();
    // Asked of the volume itself, which may measure a name otherwise than in bytes, as exFAT does.
    struct stat named;
    if (lstat(m_File.c_str(), &named) != 0 && errno == ENAMETOOLONG)
        throw Failure::OfSystem("cannot write " + target.string());
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    // The target's own name fits, and its extension is shorter than that.
    const std::string extension = GetPlainExtension(target);
    const size_t nameBytes = longest > 0 ? static_cast<size_t>(longest) : size_t{NAME_MAX};
    m_strFileName = std::string("output").substr(0, nameBytes - std::min(extension.size(), nameBytes - 1)) + extension;

    m_nTargetFolder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_nTargetFolder < 0)
        throw Failure::OfSystem("cannot write " + target.string());
    const auto abandon = [this](const Failure& failure) {
        Remove();
        close(m_nTargetFolder);
        return failure;
    };
    const fs::path realFolder = GetRealFolder(folder);
    RemoveLeftovers(m_nTargetFolder, realFolder);

    // Locked before anyone may take it for a leftover. A name that another changed meanwhile, or whose folder a
    // leftover's remover took, leads to no folder of the run's, and another name is tried.
    // A folder that is not the one made goes where it is empty, and then loses nothing, whoever's it is.
    constexpr int kAttempts = 16;
    for (int attempt = 0;; ++attempt)
    {
        if (attempt == kAttempts)
            throw abandon(Failure("cannot write " + target.string() +
                                  ": another took the place of each hidden folder "
                                  "that the run made beside it"));
        m_strFolderName = MakeFolderName();
        if (mkdirat(m_nTargetFolder, m_strFolderName.c_str(), 0700) != 0)
        {
            if (errno == EEXIST)
                continue;
            throw abandon(Failure::OfSystem("cannot write " + target.string()));
        }
        m_nFolder = openat(m_nTargetFolder, m_strFolderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Where the volume keeps no locks, the folder has no guard, but no run can take another's either.
        if (m_nFolder >= 0 && (flock(m_nFolder, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) &&
            GetIsNewFolder(m_nTargetFolder, m_nFolder))
        {
            if (WriteMark(m_nFolder, realFolder / m_strFolderName))
                break;
            if (errno != EEXIST)
                throw abandon(Failure::OfSystem("cannot write " + target.string()));
        }
        if (m_nFolder >= 0)
        {
            RemoveEmptyFolder(m_nTargetFolder, m_strFolderName, m_nFolder);
            close(m_nFolder);
        }
        m_nFolder = -1;
    }

    m_Path = GetHeldPath(m_nFolder, m_strFileName);
    struct stat held, opened;
    if (stat(GetHeldPath(m_nFolder).c_str(), &held) != 0 || fstat(m_nFolder, &opened) != 0 ||
        !KXFileInfo::s_GetIsSameFile(held, opened))
        throw abandon(Failure("cannot write " + target.string() + ": " + GetHeldPath(m_nFolder).string() +
                              ", by which its encoder reaches the folder that the run holds open, leads elsewhere; is "
                              "/proc mounted?"));
}

PendingOutput::~PendingOutput()
{
    Remove();
    if (m_nTargetFolder >= 0)
        close(m_nTargetFolder);
}

std::string PendingOutput::Describe(std::string text) const
{
    if (m_nFolder < 0)
        return text;
    const std::string held = GetHeldPath(m_nFolder).string(), named = GetFolderPath().string();
    for (size_t at = text.find(held); at != std::string::npos; at = text.find(held, at + named.size()))
        text.replace(at, held.size(), named);
    return text;
}

std::string PendingOutput::Remove()
{
    if (m_nFolder < 0)
        return {};
    std::error_code error = RemoveMarkedFolder(m_nTargetFolder, m_strFolderName, m_nFolder);
    close(m_nFolder);
    m_nFolder = -1;
    m_Path.clear();
    if (error == std::errc::no_such_file_or_directory)
        return "the hidden folder " + GetFolderPath().string() +
               " was moved away by another, and stays, empty, "
               "wherever it went";
    return error ? "the hidden folder " + GetFolderPath().string() + " cannot be removed: " + error.message() : "";
}

int64_t PendingOutput::Commit(bool mayBeEmpty)
{
    // A link that a program left in its file's place is none: the output's name would lead wherever it leads.
    struct stat status;
    if (fstatat(m_nFolder, m_strFileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_size == 0 && !mayBeEmpty))
        throw Failure("the encoder wrote no file for " + m_Target.string());
    // Nor is another name of a file that was there, which would take the old file's mode, owner and group.
    if (status.st_nlink > 1)
        throw Failure("the encoder wrote no file for " + m_Target.string() +
                      ", only another name of one that was there");
    const auto size = static_cast<int64_t>(status.st_size);

    // On the disk before it has the output's name, which after a power loss might otherwise lead to an empty or
    // partial file; where it cannot be, nothing takes the name.
    if (!SyncEntry(m_nFolder, m_strFileName))
        throw Failure::OfSystem("cannot write " + m_Target.string());
    const std::string targetName = m_File.filename();
    if (renameat2(m_nFolder, m_strFileName.c_str(), m_nTargetFolder, targetName.c_str(), RENAME_NOREPLACE) == 0)
    {
        SyncFolder(m_nTargetFolder);
        return size;
    }
    // Some file systems cannot keep a name from being replaced, which only a name that is taken needs.
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
        throw Failure::OfSystem("cannot write " + m_Target.string());
    if (errno != EEXIST && !m_bReplace)
    {
        ClaimAndRename(targetName);
        SyncFolder(m_nTargetFolder);
        return size;
    }

    // The name is taken, or the file system cannot tell. An old file goes only once the new one is on the disk, and
    // the new one takes its owner, group and mode; where the name was a link when the run began, the file it led to is
    // replaced. One that another made a link since leads the replace nowhere: the old file is opened as the entry
    // that the held folder has, and the rename follows no link either.
    CheckTarget();
    const int old = OpenEntry(m_nTargetFolder, targetName);
    if (old < 0)
    {
        if (errno == ELOOP)
            throw Failure("cannot replace " + m_Target.string() + ": another made it a link while the run wrote");
        if (errno != ENOENT)
            throw Failure::OfSystem("cannot replace " + m_Target.string());
        ClaimAndRename(targetName);
        SyncFolder(m_nTargetFolder);
        return size;
    }
    const int file = OpenOutput(m_nFolder, m_strFileName);
    struct stat previous = {};
    const bool ready = file >= 0 && fstat(old, &previous) == 0 && S_ISREG(previous.st_mode) &&
                       KXFileSystem::TakeOverAccess(old, file) && (fsync(file) == 0 || errno == EINVAL) &&
                       renameat(m_nFolder, m_strFileName.c_str(), m_nTargetFolder, targetName.c_str()) == 0;
    const int error = errno;
    const bool regular = S_ISREG(previous.st_mode);
    close(old);
    if (file >= 0)
        close(file);
    errno = error;
    if (!ready && file >= 0 && !regular)
        throw Failure(m_Target.string() + " exists and is not a regular file");
    if (!ready)
        throw Failure::OfSystem("cannot replace " + m_Target.string());
    SyncFolder(m_nTargetFolder);
    return size;
}

// Only one process can make a file of a name, where another checking for the name and then renaming could replace what
// a third put there meanwhile. The file made is replaced in its turn, once it is seen to be still the one made.
void PendingOutput::ClaimAndRename(const std::string& targetName) const
{
    const int claim =
        openat(m_nTargetFolder, targetName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const std::string taken = m_bReplace
                                  ? "cannot replace " + m_Target.string() + ": another file took its name meanwhile"
                                  : m_Target.string() + " exists; give --force to replace it";
    if (claim < 0)
    {
        if (errno == EEXIST)
            throw Failure(taken);
        throw Failure::OfSystem("cannot write " + m_Target.string());
    }
    // Open until the rename, so that a volume that numbers its files afresh as it reads them keeps the claim's number.
    const bool claimed = GetIsSameEntry(m_nTargetFolder, targetName, claim);
    const bool renamed =
        claimed && renameat(m_nFolder, m_strFileName.c_str(), m_nTargetFolder, targetName.c_str()) == 0;
    const int error = errno;
    if (!renamed && claimed && GetIsSameEntry(m_nTargetFolder, targetName, claim))
        unlinkat(m_nTargetFolder, targetName.c_str(), 0);
    close(claim);
    if (!claimed)
        throw Failure(taken);
    errno = error;
    if (!renamed)
        throw Failure::OfSystem("cannot write " + m_Target.string());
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
