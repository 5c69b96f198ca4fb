/*
 * Reads and writes a file descriptor under a lock, with a read-ahead for small reads of seekable
 * files. While bytes are read ahead, the descriptor stands further on than the stream, so whatever
 * depends on the descriptor's position first calls LetGoOfAhead. Pipes bypass the read-ahead: Read
 * polls them together with an event that Close signals, so that a blocked Read lets go of the
 * lock.
 */
#include "host/reader/CLocalReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr mode_t kNewFileMode = 0644;

// Reads of fewer bytes go through the read-ahead.
constexpr int kAheadBytes = 64 * 1024;

// Seek passes its origin on to lseek unchanged.
static_assert(IKXReader::SeekBegin == SEEK_SET && IKXReader::SeekCurrent == SEEK_CUR && IKXReader::SeekEnd == SEEK_END);

// Whoever holds both ends of a pipe never sees the other party leave.
bool IsPipe(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

} // namespace

CLocalReader::~CLocalReader()
{
    CloseDescriptor();
    if (m_nWakeEvent != -1)
        close(m_nWakeEvent);
}

bool CLocalReader::Create()
{
    return OpenWith(IsPipe(m_strPath) ? O_WRONLY : O_RDWR | O_CREAT | O_TRUNC);
}

bool CLocalReader::Open()
{
    const bool wantsWriting = !GetIsOptionOn(kOptionReadOnly) && !IsPipe(m_strPath);
    // A file that may not be written is opened for reading instead.
    return (wantsWriting && OpenWith(O_RDWR)) || OpenWith(O_RDONLY);
}

bool CLocalReader::OpenWith(int flags)
{
    // Outside the lock: opening a pipe waits for its other end.
    const int descriptor = TEMP_FAILURE_RETRY(open(m_strPath.c_str(), flags | O_CLOEXEC, kNewFileMode));
    // Kept, because locking and closing the old descriptor may change errno.
    const int error = errno;

    const std::lock_guard lock(m_Mutex);
    CloseDescriptor();
    m_nDescriptor = descriptor;
    struct stat status;
    // A directory can be opened for reading, so it has to be turned away here.
    if (descriptor == -1 || (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)))
    {
        CloseDescriptor();
        errno = descriptor == -1 ? error : EISDIR;
        return FailWithErrno();
    }

    // What cannot tell its position, such as a pipe, counts as streaming.
    m_bStreaming = lseek(descriptor, 0, SEEK_CUR) < 0;
    if (m_bStreaming && m_nWakeEvent == -1)
        m_nWakeEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_bClosed = false;
    SetInfo(kInfoLocation, m_strPath.c_str());
    // Clears the error that a failed attempt to open for writing may have left.
    SetInfo(kInfoError, "");
    return true;
}

bool CLocalReader::Close()
{
    // Flag and event come before the lock, because a Read waiting for a pipe holds it until it is
    // woken.
    m_bClosed = true;
    if (m_nWakeEvent != -1)
        eventfd_write(m_nWakeEvent, 1);
    const std::lock_guard lock(m_Mutex);
    return CloseDescriptor() || FailWithErrno();
}

bool CLocalReader::CloseDescriptor()
{
    m_aryAhead.clear();
    m_nAheadTaken = 0;
    // Linux has released the descriptor even when close reports EINTR. Trying again could close
    // one that another thread has just been given.
    return m_nDescriptor == -1 || close(std::exchange(m_nDescriptor, -1)) == 0 || errno == EINTR;
}

int CLocalReader::Read(void* buffer, int bytes)
{
    const std::lock_guard lock(m_Mutex);
    auto* const bytesOut = static_cast<char*>(buffer);
    int done = TakeAhead(bytesOut, bytes);
    // If bytes are still wanted here, the read-ahead is used up and the descriptor stands where
    // the stream is. A read of 100000 bytes with 40000 ahead leaves 60000, under the limit of
    // 65536, and so refills it.
    const off_t start =
        !m_bStreaming && bytes - done > 0 && bytes - done < kAheadBytes ? lseek(m_nDescriptor, 0, SEEK_CUR) : -1;
    if (start >= 0)
    {
        m_aryAhead.resize(kAheadBytes);
        const ssize_t count = TEMP_FAILURE_RETRY(read(m_nDescriptor, m_aryAhead.data(), m_aryAhead.size()));
        m_aryAhead.resize(static_cast<size_t>(std::max<ssize_t>(count, 0)));
        m_nAheadTaken = 0;
        m_nAheadEnd = start + static_cast<off_t>(m_aryAhead.size());
        if (count < 0)
            FailWithErrno();
        done += TakeAhead(bytesOut + done, bytes - done);
        // Nothing came, so this is the end of the file or an error. Otherwise the loop below
        // fetches what the refill did not cover.
        if (count <= 0)
            return done;
    }
    while (done < bytes && (!m_bStreaming || WaitForData()))
    {
        const ssize_t count = TEMP_FAILURE_RETRY(read(m_nDescriptor, static_cast<char*>(buffer) + done, bytes - done));
        if (count < 0)
            FailWithErrno();
        if (count <= 0)
            break;
        done += static_cast<int>(count);
    }
    return done;
}

int CLocalReader::TakeAhead(char* buffer, int bytes)
{
    // A negative count is treated as zero.
    const auto count = static_cast<size_t>(std::min<long long>(GetAheadBytes(), std::max(bytes, 0)));
    std::copy_n(m_aryAhead.begin() + static_cast<std::ptrdiff_t>(m_nAheadTaken), count, buffer);
    m_nAheadTaken += count;
    return static_cast<int>(count);
}

bool CLocalReader::LetGoOfAhead()
{
    const long long ahead = GetAheadBytes();
    m_aryAhead.clear();
    m_nAheadTaken = 0;
    // With 65536 bytes read from the start and 100 of them taken, the descriptor moves back by
    // 65436, to 100.
    return ahead == 0 || lseek(m_nDescriptor, -ahead, SEEK_CUR) >= 0 || FailWithErrno();
}

bool CLocalReader::WaitForData()
{
    while (!m_bClosed && m_nDescriptor != -1)
    {
        pollfd watched[] = {{m_nDescriptor, POLLIN, 0}, {m_nWakeEvent, POLLIN, 0}};
        if (TEMP_FAILURE_RETRY(poll(watched, std::size(watched), -1)) < 0)
            return FailWithErrno();
        // Any event will do, a hang-up included: the read that follows then reports the end or the
        // error.
        if (watched[0].revents)
            return true;
        eventfd_t ignored;
        // Resets the event, which may be left over from a Close before the file was reopened; the
        // loop then checks the flag. The event does not block, so reading it cannot hang.
        eventfd_read(m_nWakeEvent, &ignored);
    }
    errno = EBADF;
    return FailWithErrno();
}

int CLocalReader::Write(const void* data, int bytes)
{
    const std::lock_guard lock(m_Mutex);
    if (!LetGoOfAhead())
        return 0;
    int done = 0;
    while (done < bytes)
    {
        const char* rest = static_cast<const char*>(data) + done;
        const ssize_t count = TEMP_FAILURE_RETRY(write(m_nDescriptor, rest, bytes - done));
        // Zero also ends the loop, which would otherwise never finish. The bytes written so far
        // are still returned.
        if (count <= 0)
        {
            FailWithErrno();
            break;
        }
        done += static_cast<int>(count);
    }
    return done;
}

long long CLocalReader::GetSize()
{
    const std::lock_guard lock(m_Mutex);
    struct stat status;
    return !m_bStreaming && fstat(m_nDescriptor, &status) == 0 ? status.st_size : -1;
}

long long CLocalReader::Seek(long long offset, int origin)
{
    if (origin < SeekBegin || origin > SeekEnd)
        return -1;
    const std::lock_guard lock(m_Mutex);
    // Forward within what was read ahead, the stream only moves in it.
    if (const long long ahead = GetAheadBytes(); ahead > 0 && origin != SeekEnd)
    {
        const long long position = m_nAheadEnd - ahead;
        const long long target = origin == SeekBegin ? offset : position + offset;
        // With the read-ahead ending at 65536 and 65436 bytes left, the stream is at 100, and a
        // seek to 300 just skips 200 of them. GetPosition also ends up here, and so keeps the
        // read-ahead.
        if (target >= position && target <= m_nAheadEnd)
        {
            m_nAheadTaken += static_cast<size_t>(target - position);
            return target;
        }
    }
    // Needed before a relative seek above all, since lseek counts from the descriptor's position.
    if (!LetGoOfAhead())
        return -1;
    return lseek(m_nDescriptor, offset, origin);
}

bool CLocalReader::GetIsOpen()
{
    const std::lock_guard lock(m_Mutex);
    return m_nDescriptor != -1;
}

bool CLocalReader::SetEndOfFile()
{
    const std::lock_guard lock(m_Mutex);
    if (!LetGoOfAhead())
        return false;
    // The file ends where the stream is, not where the read-ahead had got to.
    const off_t position = lseek(m_nDescriptor, 0, SEEK_CUR);
    return (position >= 0 && TEMP_FAILURE_RETRY(ftruncate(m_nDescriptor, position)) == 0) || FailWithErrno();
}

bool CLocalReader::FailWithErrno()
{
    return Fail(std::strerror(errno));
}
