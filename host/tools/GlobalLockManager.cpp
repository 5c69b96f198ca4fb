#include "host/tools/GlobalLockManager.h"

#include "core/app/KXTimer.h"
#include "core/text/KXString.h"
#include "host/tools/Folders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace
{

constexpr unsigned kRetryMS = 2;

std::string GetFileName(KXString name)
{
    name.Hexify();
    return name.ToUTF8() + ".lock";
}

// The system has no wait with a time limit for a file lock, short of signals, which are not a library's to use.
bool LockFile(const Descriptor& file, int milliseconds)
{
    const KXTimer timer;
    while (flock(file.Get(), milliseconds < 0 ? LOCK_EX : LOCK_EX | LOCK_NB) != 0)
    {
        if ((errno != EWOULDBLOCK && errno != EINTR) || (milliseconds >= 0 && timer.GetElapsedMS() >= milliseconds))
            return false;
        Sleep(kRetryMS);
    }
    return true;
}

} // namespace

bool GlobalLockManager::Lock(const wchar_t* name, int milliseconds, int)
{
    const std::string fileName = GetFileName(name);
    if (LockAgain(fileName))
        return true;

    const std::string folder = GetDataFolder() + "Locks/";
    MakeFolders(folder);
    Descriptor file(open((folder + fileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!file || !LockFile(file, milliseconds))
        return false;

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
        flock(held->second.file.Get(), LOCK_UN);
        m_mapHeld.erase(held);
    }
    return true;
}
