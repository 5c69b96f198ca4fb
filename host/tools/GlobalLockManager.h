#pragma once

#include "core/services/IGlobalLockManager.h"
#include "host/tools/Descriptor.h"

#include <map>
#include <mutex>
#include <pthread.h>
#include <string>

// Each name is a locked file in the user's data folder, which the system unlocks when its holder dies.
class GlobalLockManager final : public IGlobalLockManager
{
public:
    bool Lock(const wchar_t* name, int milliseconds, int flag) override;
    bool Unlock(const wchar_t* name) override;

private:
    struct Held
    {
        Descriptor file;
        pthread_t owner;
        int depth;
    };

    bool LockAgain(const std::string& fileName);

    std::mutex m_Mutex;
    std::map<std::string, Held> m_mapHeld;
};
