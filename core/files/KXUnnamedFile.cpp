/*
 * Makes a locked file in a folder, nameless where the volume allows it and otherwise under a
 * freshly made name, and clears away copies that ended processes left there. The constructor
 * sweeps first, then opens and locks the file and records its device and inode. GiveName links a
 * nameless file into the folder, and the destructor uses the recorded identity to decide whether
 * the name is still its own to remove. The name maker and the name reader must agree, since the
 * sweep knows a copy's process by its name alone.
 */
#include "core/files/KXUnnamedFile.h"

#include "core/files/KXFileInfo.h"
#include "core/files/KXFileSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr mode_t kNewFileMode = 0600;

// Ends the folder in a slash so that a name can be appended: "a" gives "a/", and an empty folder
// gives the current one.
KXString GetFolder(const KXString& folder)
{
    if (folder.IsEmpty())
        return L"./";
    return folder.EndsWith(L'/') ? folder : folder + L'/';
}

// The prefix, the process and a count: short, whatever the name of the file that it replaces.
KXString MakeReplacementCopyName(const KXString& folder)
{
    // Atomic and shared by the whole process, so two threads get different names. The first count
    // used is 1, which matters because the reader refuses 0.
    static std::atomic<long long> s_nCount = 0;
    static const KXString s_strPrefix(std::string(KXFileSystem::kReplacementCopyPrefix).c_str());
    return KXFormatString(L"%s%s%d-%d", folder, s_strPrefix, static_cast<long long>(getpid()), ++s_nCount);
}

// Exactly what MakeReplacementCopyName makes.
pid_t ReadReplacementCopyName(std::string_view name)
{
    if (!name.starts_with(KXFileSystem::kReplacementCopyPrefix))
        return 0;
    name.remove_prefix(KXFileSystem::kReplacementCopyPrefix.size());
    // ReadNumber consumes the digits it reads. After the prefix, "412-7" yields 412 and leaves
    // "-7", then 7 and nothing, so the answer is 412; "412-07" and "412-7x" both give 0.
    const long long maker = KXUnnamedFile::ReadNumber(name, INT_MAX);
    if (maker <= 0 || !name.starts_with('-'))
        return 0;
    name.remove_prefix(1);
    return KXUnnamedFile::ReadNumber(name, LLONG_MAX) > 0 && name.empty() ? static_cast<pid_t>(maker) : 0;
}

// The user's own, and nobody's link to it. Its mode may be the one of the file whose place it was about to take.
bool GetLooksMade(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink == 1;
}

} // namespace

// The maker holds its own copy of the path, because GiveName may call it long after the
// constructor's argument is gone.
KXUnnamedFile::KXUnnamedFile(const KXString& folder)
    : KXUnnamedFile(
          folder, [path = GetFolder(folder)] { return MakeReplacementCopyName(path); }, ReadReplacementCopyName)
{}

KXUnnamedFile::KXUnnamedFile(const KXString& folder, NameMaker makeName, NameReader readName)
    : m_MakeName(std::move(makeName))
{
    const KXString path = GetFolder(folder);
    if (readName)
        RemoveLeftCopies(path, readName);
    // O_EXCL must stay out of these flags: together with O_TMPFILE it would forbid linking the
    // file into the folder later, which GiveName relies on.
    m_nDescriptor = open(KXSystemPath(path), O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode);
    if (m_nDescriptor < 0)
    {
        // What a volume without such files answers.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return;
        if (!OpenNamed())
            return;
    }
    else
    {
        // The file has no name yet, so no sweep can find it before this lock is tried.
        TakeLock(m_nDescriptor);
    }
    struct stat status;
    if (fstat(m_nDescriptor, &status) == 0)
    {
        m_nDevice = status.st_dev;
        m_nInode = status.st_ino;
    }
}

// Locked before anyone may take it for a left copy; one that a remover of left copies took meanwhile is gone.
bool KXUnnamedFile::OpenNamed()
{
    for (;;)
    {
        m_strName = m_MakeName();
        const KXSystemPath name(m_strName);
        const int descriptor = open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kNewFileMode);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0)
        {
            m_strName.Empty();
            return false;
        }
        struct stat opened, named;
        // Only a lock held by another counts as a lost race. A file system without locks is
        // accepted, and a sweep there removes nothing, since it needs the lock too.
        const bool locked = TakeLock(descriptor) || errno != EWOULDBLOCK;
        // A sweep may unlink the file between its creation and the lock. The descriptor would then
        // lead to a file without a name, so both identities are compared and a mismatch starts
        // over with the next name.
        if (locked && fstat(descriptor, &opened) == 0 && lstat(name, &named) == 0 &&
            KXFileInfo::s_GetIsSameFile(opened, named))
        {
            m_nDescriptor = descriptor;
            return true;
        }
        close(descriptor);
    }
}

KXUnnamedFile::~KXUnnamedFile()
{
    // Kept so that a caller can still read why an operation failed after this object is gone.
    const int error = errno;
    struct stat named;
    // Once the file was renamed over another, its old name is missing and nothing is unlinked; a
    // different file under that name has another inode and stays.
    if (!m_strName.IsEmpty() && lstat(KXSystemPath(m_strName), &named) == 0 && named.st_dev == m_nDevice &&
        named.st_ino == m_nInode)
        unlink(KXSystemPath(m_strName));
    if (m_nDescriptor >= 0)
        close(m_nDescriptor);
    errno = error;
}

KXString KXUnnamedFile::GetPath() const
{
    return KXFormatString(L"/proc/self/fd/%d", m_nDescriptor);
}

KXString KXUnnamedFile::GiveName()
{
    if (!m_strName.IsEmpty() || m_nDescriptor < 0)
        return m_strName;
    for (;;)
    {
        const KXString name = m_MakeName();
        // The path under /proc is a symbolic link, so it must be followed to link the file itself.
        // linkat does not overwrite, so a taken name gives EEXIST and the next one is tried.
        if (linkat(AT_FDCWD, KXSystemPath(GetPath()), AT_FDCWD, KXSystemPath(name), AT_SYMLINK_FOLLOW) == 0)
            return m_strName = name;
        if (errno != EEXIST)
            return {};
    }
}

bool KXUnnamedFile::Close()
{
    // The descriptor is forgotten even when close fails, so the destructor does not close that
    // number again after it may have been reused. The name and identity stay for the destructor's
    // check.
    return close(std::exchange(m_nDescriptor, -1)) == 0;
}

bool KXUnnamedFile::TakeLock(int descriptor)
{
    return flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}

long long KXUnnamedFile::ReadNumber(std::string_view& text, long long largest)
{
    // With digits up to the end the search gives npos, which the minimum turns into the full
    // length.
    const size_t length = std::min(text.find_first_not_of("0123456789"), text.size());
    if (length == 0 || (text[0] == '0' && length > 1))
        return -1;
    long long number = 0;
    for (const char digit : text.substr(0, length))
    {
        // Tested before multiplying, so the product cannot overflow. For a largest of 25, after 2
        // the digit 5 passes, as (25 - 5) / 10 is 2, but 6 fails, as (25 - 6) / 10 is 1.
        if (number > (largest - (digit - '0')) / 10)
            return -1;
        number = number * 10 + (digit - '0');
    }
    text.remove_prefix(length);
    return number;
}

void KXUnnamedFile::RemoveLeftCopies(const KXString& folder)
{
    RemoveLeftCopies(folder, ReadReplacementCopyName);
}

// This process's own copies live until their objects end, and some file systems let one process take its own lock
// twice.
void KXUnnamedFile::RemoveLeftCopies(const KXString& folder, const NameReader& readName)
{
    const KXString path = GetFolder(folder);
    const KXSystemPath systemFolder(path);
    const int folderDescriptor = open(systemFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        return;
    DIR* entries = fdopendir(folderDescriptor);
    if (!entries)
    {
        // Only needed on failure: after success the directory stream owns the descriptor and
        // closedir closes it.
        close(folderDescriptor);
        return;
    }
    while (const dirent* entry = readdir(entries))
    {
        struct stat named, opened;
        const pid_t maker = readName(entry->d_name);
        if (maker <= 0 || maker == getpid() ||
            fstatat(folderDescriptor, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !GetLooksMade(named))
            continue;
        // O_NONBLOCK keeps the open from hanging if a pipe has taken the name since the check
        // above.
        const int descriptor = openat(folderDescriptor, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // Locked now, it is nobody's but ours: the name still leads to it, since nothing replaces such a name.
        if (TakeLock(descriptor) && fstat(descriptor, &opened) == 0 && KXFileInfo::s_GetIsSameFile(opened, named) &&
            fstatat(folderDescriptor, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            KXFileInfo::s_GetIsSameFile(opened, named))
            unlinkat(folderDescriptor, entry->d_name, 0);
        close(descriptor);
    }
    closedir(entries);
}
