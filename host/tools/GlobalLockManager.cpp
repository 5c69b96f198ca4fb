#include "host/tools/GlobalLockManager.h"

#include "core/text/KXString.h"
#include "core/threads/KXEvent.h"
#include "host/tools/Folders.h"

#include <cerrno>
#include <fcntl.h>

namespace
{

constexpr mode_t kLockFileMode = 0600; // The user's alone.

std::string GetFileName(KXString name)
{
    name.Hexify();
    return name.ToUTF8() + ".lock";
}

constexpr struct flock DescribeWholeFile(short type)
{
    struct flock wholeFile = {};
    wholeFile.l_type = type;
    wholeFile.l_whence = SEEK_SET;
    return wholeFile;
}

// Used with the F_OFD commands, whose locks belong to the open file and so hold between threads too.
constexpr struct flock kLocked = DescribeWholeFile(F_WRLCK);
constexpr struct flock kUnlocked = DescribeWholeFile(F_UNLCK);

struct Waiter
{
    int file;
    KXEvent ended;
};

// Keeps no object on its stack: AddressSanitizer does not clear a frame that a cancel unwinds.
void* RunWaiter(void* object)
{
    auto* waiter = static_cast<Waiter*>(object);
    TEMP_FAILURE_RETRY(fcntl(waiter->file, F_OFD_SETLKW, &kLocked));
    waiter->ended.Set();
    return nullptr;
}

// The system's wait for a file lock has no time limit, so a thread that can be cancelled does the waiting.
void WaitForLock(const Descriptor& file, int milliseconds)
{
    Waiter waiter{file.Get(), KXEvent()};
    pthread_t thread = 0;
    if (milliseconds == 0 || pthread_create(&thread, nullptr, RunWaiter, &waiter) != 0)
        return;
    if (!waiter.ended.Wait(milliseconds < 0 ? KXEvent::kInfinite : milliseconds))
        pthread_cancel(thread);
    pthread_join(thread, nullptr);
}

bool LockFile(const Descriptor& file, int milliseconds)
{
    const auto tryLock = [&] { return fcntl(file.Get(), F_OFD_SETLK, &kLocked) == 0; };
    if (tryLock())
        return true;

    // The second try also succeeds when the waiting thread has taken the lock, however late.
    WaitForLock(file, milliseconds);
    return tryLock();
}

} // namespace

bool GlobalLockManager::Lock(const wchar_t* name, int milliseconds, int)
{
    const std::string fileName = GetFileName(name);
    if (LockAgain(fileName))
        return true;

    const std::string folder = GetDataFolder() + "Locks/";
    if (!MakeFolders(folder))
        return false;
    Descriptor file(open((folder + fileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kLockFileMode));
    if (!file)
        return false;
    if (!LockFile(file, milliseconds))
    {
        errno = ETIMEDOUT;
        return false;
    }

    const std::lock_guard lock(m_Mutex);
    m_mapHeld.emplace(fileName, Held{std::move(file), pthread_self(), 1});
    return true;
}

bool GlobalLockManager::LockAgain(const std::string& fileName)
{
    const std::lock_guard lock(m_Mutex);
    const auto held = m_mapHeld.find(fileName);
    if (held == m_mapHeld.end() || !pthread_equal(held->second.owner, pthread_self()))
        return false;
    ++held->second.depth;
    return true;
}

bool GlobalLockManager::Unlock(const wchar_t* name)
{
    const std::lock_guard lock(m_Mutex);
    const auto held = m_mapHeld.find(GetFileName(name));
    if (held == m_mapHeld.end())
        return false;
    if (--held->second.depth == 0)
    {
        // A forked child may still hold a copy of the descriptor.
        fcntl(held->second.file.Get(), F_OFD_SETLK, &kUnlocked);
        m_mapHeld.erase(held);
    }
    return true;
}
