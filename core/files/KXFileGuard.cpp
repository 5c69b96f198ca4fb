#include "core/files/KXFileGuard.h"

#include "core/files/KXFileInfo.h"
#include "core/files/KXFileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

KXFileIdentity::KXFileIdentity(const KXString& path)
{
    m_bValid = stat(KXSystemPath(path), &m_Status) == 0;
}

KXFileIdentity KXFileIdentity::s_OfDescriptor(int descriptor)
{
    KXFileIdentity identity;
    identity.m_bValid = fstat(descriptor, &identity.m_Status) == 0;
    return identity;
}

bool KXFileIdentity::GetIsSameFile(const KXFileIdentity& other) const
{
    return m_bValid && other.m_bValid && KXFileInfo::s_GetIsSameFile(m_Status, other.m_Status);
}

bool KXFileIdentity::operator==(const KXFileIdentity& other) const
{
    // A program that rewrites a file may put its modification time back, as taggers that keep a file's date do; the
    // time of its last change of status it cannot. That time also moves with a new mode or another name of the file
    // made or taken, which cannot be told from such a rewrite.
    const auto same = [](const timespec& one, const timespec& other) {
        return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
    };
    return GetIsSameFile(other) && m_Status.st_size == other.m_Status.st_size &&
           same(m_Status.st_mtim, other.m_Status.st_mtim) && same(m_Status.st_ctim, other.m_Status.st_ctim);
}

KXFileSaveLock::KXFileSaveLock(const KXString& path, const KXFileIdentity& read, Match match)
    : m_Read(read), m_Match(match), m_strTarget(KXFileSystem::FollowLinks(path))
{
    if (m_strTarget.IsEmpty())
        return;
    // Without waiting for a writer of a FIFO that took the name.
    m_nDescriptor = open(KXSystemPath(m_strTarget), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status;
    if (m_nDescriptor < 0 || fstat(m_nDescriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    while (flock(m_nDescriptor, LOCK_EX) != 0 && errno == EINTR)
    {}
}

KXFileSaveLock::~KXFileSaveLock()
{
    if (m_nDescriptor >= 0)
    {
        const int error = errno;
        close(m_nDescriptor);
        errno = error;
    }
}

bool KXFileSaveLock::GetIsAsRead() const
{
    struct stat named;
    if (m_nDescriptor < 0 || lstat(KXSystemPath(m_strTarget), &named) != 0)
        return false;
    const KXFileIdentity held = KXFileIdentity::s_OfDescriptor(m_nDescriptor);
    return held.m_bValid && KXFileInfo::s_GetIsSameFile(named, held.m_Status) &&
           (m_Match == Match::SameFile ? held.GetIsSameFile(m_Read) : held == m_Read);
}

KXString GetWriteRefusal(const KXString& path)
{
    // With the ids and capabilities that a write is held to, not the real ones. That check lets a file through that
    // may only be added to, which nothing may overwrite or replace.
    if (faccessat(AT_FDCWD, KXSystemPath(path), W_OK, AT_EACCESS) == 0)
    {
        struct statx status = {};
        if (statx(AT_FDCWD, KXSystemPath(path), 0, STATX_BASIC_STATS, &status) == 0 &&
            (status.stx_attributes_mask & status.stx_attributes & STATX_ATTR_APPEND) != 0)
            return L"The file is marked as one that may only be added to, so it is left as it is.";
        return {};
    }
    switch (errno)
    {
    case EACCES:
        return L"The file is without write access for this user, so it is left as it is.";
    case EROFS:
        return L"The file is on a volume that is mounted without write access, so it is left as it is.";
    case EPERM:
        return L"The file is marked as one that nobody may change, so it is left as it is.";
    default:
        return KXFormatString(L"The file cannot be written: %s, so it is left as it is.", strerror(errno));
    }
}

KXString GetWriteFailureCause(int error)
{
    switch (error)
    {
    case ENOSPC:
        return L"There is no room on the disk for the changed file.";
    case EDQUOT:
        return L"The disk quota leaves no room for the changed file.";
    case EFBIG:
        return L"The changed file would pass the largest file size that this process may write.";
    default:
        return {};
    }
}

bool GetIsWithinFileSizeLimit(long long bytes)
{
    rlimit limit = {};
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           bytes <= static_cast<long long>(limit.rlim_cur);
}
