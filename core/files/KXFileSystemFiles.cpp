#include "core/app/CLogHelper.h"
#include "core/app/KXProcess.h"
#include "core/files/KXFileGuard.h"
#include "core/files/KXFileInfo.h"
#include "core/files/KXFileSystem.h"
#include "core/files/KXUnnamedFile.h"
#include "core/text/KXCharacterHelper.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

KXFileInfo GetInfo(const KXString& path)
{
    return KXFileInfo(KXFilename::FromLiteral(path));
}

// A dangling link counts too.
bool GetIsTaken(const KXString& path)
{
    struct stat status;
    return lstat(KXSystemPath(path), &status) == 0;
}

bool Rename(const wchar_t* source, const wchar_t* target)
{
    return std::rename(KXSystemPath(source), KXSystemPath(target)) == 0;
}

template <class... Paths>
bool RunCommand(const wchar_t* format, const Paths&... paths)
{
    const int status = std::system(KXSystemPath(KXFormatString(format, KXString(paths).GetUnixShellEscaped()...)));
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Descriptor
{
public:
    explicit Descriptor(int descriptor) : m_nDescriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_nDescriptor >= 0)
            close(m_nDescriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return m_nDescriptor; }
    void Reset(int descriptor)
    {
        if (m_nDescriptor >= 0)
            close(m_nDescriptor);
        m_nDescriptor = descriptor;
    }
    // True when the data written reached the file.
    bool Close() { return close(std::exchange(m_nDescriptor, -1)) == 0; }

private:
    int m_nDescriptor;
};

bool CopyData(int input, int output)
{
    constexpr size_t kBlockBytes = 1 << 16;
    std::vector<char> block(kBlockBytes);
    for (;;)
    {
        const ssize_t count = read(input, block.data(), block.size());
        if (count == 0)
            return true;
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        for (ssize_t done = 0; done < count;)
        {
            const ssize_t written = write(output, block.data() + done, static_cast<size_t>(count - done));
            if (written < 0 && errno != EINTR)
                return false;
            done += std::max<ssize_t>(written, 0);
        }
    }
}

// The target is made by the copy itself, so that nothing that takes its name meanwhile is overwritten: not a file,
// nor the file that a link leads to. The copy takes the source's permissions, as far as the umask lets it.
bool CopyToNewFile(const wchar_t* source, const wchar_t* target)
{
    const Descriptor input(open(KXSystemPath(source), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (input.Get() < 0 || fstat(input.Get(), &status) != 0 || S_ISDIR(status.st_mode))
        return false;
    const KXSystemPath path(target);
    Descriptor output(open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & ACCESSPERMS));
    if (output.Get() < 0)
        return false;
    const bool copied = CopyData(input.Get(), output.Get());
    if (output.Close() && copied)
        return true;
    unlink(path);
    return false;
}

// Copies the extended attributes that the process may set. Leaves errno telling why not.
bool TakeOverAttributes(int existing, int descriptor)
{
    // A descriptor without read access gives them only through its own entry in /proc, which leads to its file too.
    const KXSystemPath opened(KXFormatString(L"/proc/self/fd/%d", existing));
    const auto list = [&](char* names, size_t bytes) {
        const ssize_t listed = flistxattr(existing, names, bytes);
        return listed >= 0 || errno != EBADF ? listed : listxattr(opened, names, bytes);
    };
    const auto get = [&](const char* name, void* value, size_t bytes) {
        const ssize_t read = fgetxattr(existing, name, value, bytes);
        return read >= 0 || errno != EBADF ? read : getxattr(opened, name, value, bytes);
    };
    const ssize_t listBytes = list(nullptr, 0);
    if (listBytes < 0)
        return errno == ENOTSUP;
    std::vector<char> names(static_cast<size_t>(listBytes));
    const ssize_t listed = list(names.data(), names.size());
    if (listed < 0)
        return false;
    // One that the process may not read, as in a file that it may not read, or not set, as a trusted one that only a
    // privileged process may, is not kept; one that went meanwhile neither.
    const auto mayNot = [] { return errno == EPERM || errno == EACCES || errno == ENODATA; };
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + listed; name += std::strlen(name) + 1)
    {
        const ssize_t valueBytes = get(name, nullptr, 0);
        if (valueBytes < 0 && mayNot())
            continue;
        if (valueBytes < 0)
            return false;
        value.resize(static_cast<size_t>(valueBytes));
        const ssize_t read = get(name, value.data(), value.size());
        if (read < 0 && mayNot())
            continue;
        if (read < 0 ||
            (fsetxattr(descriptor, name, value.data(), static_cast<size_t>(read), 0) != 0 && errno != EPERM))
            return false;
    }
    return true;
}

// The new file takes the place of the old one as it was: its owner and group where they may be given, the extended
// attributes that the process may set, and its permissions, which a change of owner may have cleared. Where there is
// no old file, the new one keeps its own. Leaves errno telling why not.
bool TakeOverAccess(int existing, int descriptor)
{
    if (existing < 0)
        return true;
    struct stat status;
    if (fstat(existing, &status) != 0)
        return false;
    // Only a privileged process may give a file away. A group that the user is not in stays the user's own, which may
    // hold others: it gets no more than anyone.
    mode_t mode = status.st_mode & ALLPERMS;
    if (fchown(descriptor, status.st_uid, status.st_gid) != 0)
    {
        if (errno != EPERM)
            return false;
        if (fchown(descriptor, static_cast<uid_t>(-1), status.st_gid) != 0)
        {
            if (errno != EPERM)
                return false;
            mode &= ~(S_IRWXG & ~(mode << 3));
        }
    }
    return TakeOverAttributes(existing, descriptor) && fchmod(descriptor, mode) == 0;
}

// The last look before the rename, after every step that takes time: a save's file must still be in its place as it
// was read. Leaves ESTALE in errno where it is not.
bool GetIsStillInPlace(const KXFileSaveLock* lock)
{
    if (!lock || lock->GetIsAsRead())
        return true;
    errno = ESTALE;
    return false;
}

// The new name reaches the disk with its folder. A folder that fails to sync leaves the file replaced all the same,
// which is what the caller is told.
void SyncFolderOf(const KXString& target)
{
    const int nameStart = target.ReverseFind(L'/') + 1;
    const Descriptor folder(open(KXSystemPath(nameStart > 0 ? target.Left(nameStart) : KXString(L".")),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        fsync(folder.Get());
}

// Only a rename replaces a file in one step, so a new file on another volume is first copied beside the target, into
// a file that has no name before it is complete and on the disk, where the volume has such files. Leaves errno telling
// why not.
bool CopyBeside(const KXString& target, const wchar_t* source, int existing, const KXFileSaveLock* lock)
{
    const Descriptor input(open(KXSystemPath(source), O_RDONLY | O_CLOEXEC));
    if (input.Get() < 0)
        return false;
    KXUnnamedFile copy(target.Left(target.ReverseFind(L'/') + 1));
    struct stat status;
    if (!copy.GetIsOpen() || fstat(input.Get(), &status) != 0)
        return false;
    // The new file's own mode, as a move keeps it, unless an old file gives its own; given last, so that the copy is
    // private for as long as it can be.
    if (!CopyData(input.Get(), copy.GetDescriptor()) ||
        !(existing >= 0 ? TakeOverAccess(existing, copy.GetDescriptor())
                        : fchmod(copy.GetDescriptor(), status.st_mode & ACCESSPERMS) == 0) ||
        fsync(copy.GetDescriptor()) != 0)
        return false;
    const KXString name = copy.GiveName();
    if (name.IsEmpty() || !GetIsStillInPlace(lock) || std::rename(KXSystemPath(name), KXSystemPath(target)) != 0)
        return false;
    SyncFolderOf(target);
    return copy.Close();
}

bool GetIsOnVolumeOf(const wchar_t* file, const KXString& target)
{
    const int nameStart = target.ReverseFind(L'/') + 1;
    struct stat one, other;
    return stat(KXSystemPath(file), &one) == 0 &&
           stat(KXSystemPath(nameStart > 0 ? target.Left(nameStart) : KXString(L".")), &other) == 0 &&
           one.st_dev == other.st_dev;
}

// The new file is on the disk, with the old one's access, before it takes its place. Leaves errno telling why not.
bool Replace(const KXString& target, const wchar_t* newFile, const KXFileSaveLock* lock)
{
    if (GetInfo(target).GetIsDirectory())
    {
        errno = EISDIR;
        return false;
    }
    Descriptor opened(lock ? -1 : OpenInPlace(target));
    if (!lock && opened.Get() < 0 && errno != ENOENT)
        return false;
    if (lock && lock->GetDescriptor() < 0)
    {
        errno = ESTALE;
        return false;
    }
    const auto existing = [&] { return lock ? lock->GetDescriptor() : opened.Get(); };
    // Two mounts of one volume may still refuse the rename.
    if (GetIsOnVolumeOf(newFile, target))
    {
        const Descriptor file(open(KXSystemPath(newFile), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (file.Get() < 0 || !TakeOverAccess(existing(), file.Get()) || fsync(file.Get()) != 0 ||
            !GetIsStillInPlace(lock))
            return false;
        // Without a save's lock nothing here needs the old file any more: it loses its name held by nobody of ours.
        if (!lock)
            opened.Reset(-1);
        if (Rename(newFile, target))
        {
            SyncFolderOf(target);
            return true;
        }
        if (errno != EXDEV)
            return false;
        if (!lock)
        {
            opened.Reset(OpenInPlace(target));
            if (opened.Get() < 0 && errno != ENOENT)
                return false;
        }
    }
    if (!CopyBeside(target, newFile, existing(), lock))
        return false;
    unlink(KXSystemPath(newFile));
    return true;
}

} // namespace

bool KXFileSystem::FileExists(const wchar_t* path, bool useHost)
{
    return KXFilename(path).GetFileExists(useHost);
}

bool KXFileSystem::FileExistsLowLevel(const wchar_t* path)
{
    struct stat status;
    return stat(KXSystemPath(path), &status) == 0 && !S_ISDIR(status.st_mode);
}

long long KXFileSystem::FileSize(const wchar_t* path, bool allowURL)
{
    return KXFilename(path).GetFileSize(allowURL);
}

bool KXFileSystem::DeleteFile(const KXString& path)
{
    if (unlink(KXSystemPath(path)) == 0)
        return true;
    const int error = GetLastError();
    if (KXFilename::FromLiteral(path).GetFileExists())
        CLogHelper(LOG_CATEGORY_CORE, "KXFileSystem::DeleteFile")
            .Log("Error %d deleting existing file: %s", error, path);
    return false;
}

bool KXFileSystem::TakeOverAccess(int existing, int newFile)
{
    return ::TakeOverAccess(existing, newFile);
}

bool KXFileSystem::SafeReplaceFile(const wchar_t* existingFile, const wchar_t* newFile, int minimumSize,
                                   bool deleteNewOnFailure, bool keepTimeInfo, const KXFileSaveLock* lock)
{
    const KXFileInfo replacement = GetInfo(newFile);
    // A link stays a link: the file it leads to is replaced.
    const KXString target = KXFileSystem::FollowLinks(existingFile);
    if (!target.IsEmpty() && !replacement.GetIsDirectory() &&
        replacement.GetFileSize() >= static_cast<unsigned>(minimumSize))
    {
        if (keepTimeInfo)
            SetNewFileTimeInfo(target, newFile, false, false, false);
        // A link that leads elsewhere by now leads away from the file that the save holds.
        if (lock && !(target == lock->GetTarget()))
            errno = ESTALE;
        else if (Replace(target, newFile, lock))
            return true;
        const int error = errno;
        CLogHelper(LOG_CATEGORY_CORE, "KXFileSystem::SafeReplaceFile")
            .Log("Error moving new file into place of original name");
        errno = error;
    }
    if (deleteNewOnFailure)
    {
        const int error = errno;
        DeleteFile(newFile);
        errno = error;
    }
    return false;
}

KXString KXFileSystem::FollowLinks(KXString path)
{
    constexpr int kMaxLinks = 40;
    for (int links = 0; links <= kMaxLinks; ++links)
    {
        struct stat status;
        if (lstat(KXSystemPath(path), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(static_cast<size_t>(status.st_size) + 1, '\0');
        const ssize_t length = readlink(KXSystemPath(path), target.data(), target.size());
        if (length < 0 || static_cast<size_t>(length) >= target.size())
            return {};
        target.resize(static_cast<size_t>(length));
        const KXString next(KXCharacterHelper::DecodeFileSystemName(target));
        path = next.BeginsWith(L'/') ? next : path.Left(path.ReverseFind(L'/') + 1) + next;
    }
    errno = ELOOP;
    return {};
}

bool KXFileSystem::SetNewFileTimeInfo(const KXString&, const KXString&, bool, bool, bool)
{
    return false;
}

void KXFileSystem::MakeUniqueFilename(KXString& name)
{
    // Whoever opens the name as a KXFilename would overwrite that file, so it counts as well.
    KXString path = GetIsTaken(name) ? name : KXFilename(name).GetFilenameForUseWithOperatingSystem();
    if (!GetIsTaken(path))
        return;

    const KXString folder = path.Left(path.ReverseFind(L'/') + 1);
    KXString stem = path.Mid(folder.GetLength());
    KXString extension;
    if (const int dot = stem.ReverseFind(L'.'); dot > 0)
    {
        extension = stem.Mid(dot).Lower();
        stem = stem.Left(dot);
    }
    do
    {
        stem.IncrementString();
        name = folder + stem + extension;
    } while (GetIsTaken(name));
}

KXString KXFileSystem::GetTemporaryFilename(const KXString& prefix, const KXString& extension, bool addThreadId,
                                            bool makeUnique, KXString folder)
{
    folder.FixDirectoryPath();
    KXString name = (folder.IsEmpty() ? GetDirectoryTempKX() : folder) + prefix;
    if (addThreadId)
        name.AppendFormat(L" - %d", KXProcess::GetCurrentThread());
    if (!extension.IsEmpty())
        name += L'.' + extension;
    if (makeUnique)
        MakeUniqueFilename(name);
    return name;
}

KXString KXFileSystem::FileSizeToReadableFileSize(long long bytes)
{
    constexpr double kStep = 1024;
    double value = bytes < 0 ? -static_cast<double>(bytes) : static_cast<double>(bytes);
    const wchar_t* unit = L"bytes";
    for (const wchar_t* larger : {L"KB", L"MB", L"GB", L"TB", L"PB"})
    {
        if (value < kStep)
            break;
        value /= kStep;
        unit = larger;
    }
    KXString text;
    FormatStringForFileSize(text, value, unit);
    return bytes < 0 ? L'-' + text : text;
}

void FormatStringForFileSize(KXString& out, double value, const wchar_t* unit)
{
    constexpr double kSmallestWithoutDecimal = 100;
    out.FromDecimal(value, value >= kSmallestWithoutDecimal ? 0 : 1);
    out.AppendFormat(L" %s", unit);
}

bool RemoveDirectory(const wchar_t* path)
{
    return RunCommand(L"rm -rf -- %s", path);
}

bool CopyFile(const wchar_t* source, const wchar_t* target, bool failIfExists)
{
    if (failIfExists)
        return CopyToNewFile(source, target);
    return RunCommand(L"cp -f -- %s %s", source, target);
}

bool MoveFile(const wchar_t* source, const wchar_t* target)
{
    // A rename takes no folder's name, where the shell's move would put the file into the folder.
    if (S_ISREG(GetInfo(source).GetStatus().st_mode))
    {
        if (Rename(source, target))
            return true;
        if (errno != EXDEV)
            return false;
    }
    return RunCommand(L"mv -f -- %s %s", source, target);
}
