/*
 * Wraps one POSIX file descriptor, with -1 standing for closed. Opening closes what was open
 * before, turns the stored access, share and creation settings into system flags, and takes a lock
 * for a writer that does not share writing. Reads, writes and seeks then all move the descriptor's
 * one file position.
 */
#include "core/files/KXFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr mode_t kNewFileMode = 0644;

// Without the write bit the result is read-only, even for 0; 2 gives O_WRONLY and 3 gives O_RDWR.
int GetAccessFlags(unsigned access)
{
    if (!(access & KXFile::AccessWrite))
        return O_RDONLY;
    return access & KXFile::AccessRead ? O_RDWR : O_WRONLY;
}

int GetCreationFlags(KXFile::CreationModes creation)
{
    switch (creation)
    {
    case KXFile::CreateAlways:
        return O_CREAT | O_TRUNC;
    case KXFile::CreateNew:
        // O_EXCL makes the open fail with EEXIST when the name is already taken.
        return O_CREAT | O_EXCL;
    case KXFile::OpenAlways:
        return O_CREAT;
    case KXFile::TruncateExisting:
        return O_TRUNC;
    // OpenExisting lands here: with no O_CREAT, a missing file is an error.
    default:
        return 0;
    }
}

} // namespace

KXFile::KXFile(const KXFilename& name, unsigned access, unsigned share, CreationModes creation)
    : m_Filename(name), m_nAccess(access), m_nShare(share), m_Creation(creation)
{}

bool KXFile::Open(const KXFilename& name, unsigned access, unsigned share, CreationModes creation)
{
    m_Filename = name;
    m_nAccess = access;
    m_nShare = share;
    m_Creation = creation;
    return Open();
}

bool KXFile::Open()
{
    Close();

    // Lock before truncating: a refused open must leave the other writer's file whole.
    const bool exclusive = (m_nAccess & AccessWrite) && !(m_nShare & ShareWrite);
    const int flags = GetAccessFlags(m_nAccess) | GetCreationFlags(m_Creation) | O_CLOEXEC;
    const KXSystemPath path = m_Filename.GetSystemPath();
    // An exclusive open holds O_TRUNC back here and hands it to LockAndTruncate.
    m_nDescriptor = TEMP_FAILURE_RETRY(open(path, exclusive ? flags & ~O_TRUNC : flags, kNewFileMode));
    if (!GetIsOpen())
        return false;

    if (exclusive && !LockAndTruncate(flags & O_TRUNC))
    {
        // Close may overwrite errno, and the caller needs the reason for the refusal.
        const int error = errno;
        Close();
        errno = error;
        return false;
    }
    if (m_bSequentialScan)
        posix_fadvise(m_nDescriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool KXFile::LockAndTruncate(bool truncate)
{
    // Zero start and length cover the whole file, however far it grows. The lock belongs to the
    // process, so a second open in the same process is not refused, and closing any descriptor of
    // the file there drops it.
    struct flock wholeFile = {};
    wholeFile.l_type = F_WRLCK;
    wholeFile.l_whence = SEEK_SET;
    // F_SETLK fails at once rather than waiting. A volume that keeps no locks is written without
    // one.
    if (fcntl(m_nDescriptor, F_SETLK, &wholeFile) != 0 && errno != ENOTSUP && errno != ENOLCK)
        return false;

    // A device or a pipe has no length, and refuses to be cut.
    return !truncate || GetLength() == 0 || ftruncate(m_nDescriptor, 0) == 0;
}

bool KXFile::Close()
{
    // The member becomes -1 before close runs, so no descriptor is closed twice. After EINTR Linux
    // has already released it, and a retry could hit a reused number.
    return !GetIsOpen() || close(std::exchange(m_nDescriptor, -1)) == 0 || errno == EINTR;
}

long long KXFile::GetPosition() const
{
    return lseek(m_nDescriptor, 0, SEEK_CUR);
}

long long KXFile::SetPosition(long long offset, unsigned method)
{
    return lseek(m_nDescriptor, offset, method == SeekCurrent ? SEEK_CUR : method == SeekEnd ? SEEK_END : SEEK_SET);
}

long long KXFile::GetLength() const
{
    struct stat status;
    const int result = GetIsOpen() ? fstat(m_nDescriptor, &status) : stat(m_Filename.GetSystemPath(), &status);
    return result == 0 ? status.st_size : -1;
}

bool KXFile::Write(const void* data, unsigned count)
{
    unsigned done = 0;
    unsigned written = 0;
    do
    {
        if (!Write(static_cast<const char*>(data) + done, count - done, written))
            return false;
        // If 6 of 10 bytes were taken, the next call starts at byte 6 with 4 left. A call that
        // takes none ends the loop, and the result is false unless count was 0.
        done += written;
    } while (done < count && written > 0);
    return done == count;
}

bool KXFile::Write(const void* data, unsigned count, unsigned& written)
{
    const ssize_t result = TEMP_FAILURE_RETRY(write(m_nDescriptor, data, count));
    written = result > 0 ? static_cast<unsigned>(result) : 0;
    return result >= 0;
}

bool KXFile::Read(void* data, unsigned count, unsigned& read)
{
    const ssize_t result = TEMP_FAILURE_RETRY(::read(m_nDescriptor, data, count));
    read = result > 0 ? static_cast<unsigned>(result) : 0;
    return result >= 0;
}

bool KXFile::FlushFile()
{
    // EINVAL: a device or a pipe, which holds nothing back.
    return fsync(m_nDescriptor) == 0 || errno == EINVAL;
}
