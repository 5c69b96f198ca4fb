#include "core/files/KXFileGuard.h"

#include "core/files/KXFileInfo.h"
#include "core/files/KXFileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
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
    m_nDescriptor = OpenInPlace(m_strTarget);
    struct stat status;
    if (m_nDescriptor < 0 || fstat(m_nDescriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    // Without a blocking wait, which no time limit ends and which another user who may read the file can make last.
    constexpr auto kPoll = std::chrono::milliseconds(5);
    const auto end = std::chrono::steady_clock::now() + kLongestWait;
    while (flock(m_nDescriptor, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return;
        if (std::chrono::steady_clock::now() >= end)
        {
            m_bHeldElsewhere = true;
            return;
        }
        std::this_thread::sleep_for(kPoll);
    }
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

void KXFileSaveLock::MarkChanged() const
{
    // Longer than a tick of the coarsest clock that a volume keeps, FAT's two seconds.
    constexpr auto kLongest = std::chrono::seconds(3);
    const auto end = std::chrono::steady_clock::now() + kLongest;
    while (m_nDescriptor >= 0 && KXFileIdentity::s_OfDescriptor(m_nDescriptor) == m_Read &&
           futimens(m_nDescriptor, nullptr) == 0 && KXFileIdentity::s_OfDescriptor(m_nDescriptor) == m_Read &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int OpenInPlace(const KXString& path)
{
    const int place = open(KXSystemPath(path), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (place < 0 || fstat(place, &status) != 0 || !S_ISREG(status.st_mode))
        return place;
    // The same file again, which its name may no longer lead to.
    const int opened = open(KXSystemPath(KXFormatString(L"/proc/self/fd/%d", place)), O_RDONLY | O_CLOEXEC);
    if (opened < 0 && errno != EACCES)
    {
        const int error = errno;
        close(place);
        errno = error;
        return -1;
    }
    if (opened < 0)
        return place;
    close(place);
    return opened;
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
