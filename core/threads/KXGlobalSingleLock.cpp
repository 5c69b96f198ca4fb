/*
 * Takes a named lock through the host's lock manager and gives it back once.
 */
#include "core/threads/KXGlobalSingleLock.h"

#include "core/services/IGlobalLockManager.h"
#include "core/services/Services.h"

#include <cerrno>
#include <utility>

KXGlobalSingleLock::KXGlobalSingleLock(KXString name, int milliseconds, int flag) : m_strName(std::move(name))
{
    IGlobalLockManager* manager = GetGlobalLockManager();
    m_bLocked = manager && manager->Lock(m_strName, milliseconds, flag);
    if (!manager)
        errno = ENOLCK;
}

void KXGlobalSingleLock::Unlock()
{
    IGlobalLockManager* manager = GetGlobalLockManager();
    // The flag is cleared first, so the destructor does nothing after an explicit `Unlock`.
    if (std::exchange(m_bLocked, false) && manager)
        manager->Unlock(m_strName);
}
