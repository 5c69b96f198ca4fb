#pragma once

#include "core/text/KXString.h"

// Holds, for a scope, a lock that every process of the user shares by name.
class KXGlobalSingleLock
{
public:
    // Waits at most the given time. Without the host's lock manager the lock is not obtained. Where it is not, errno
    // holds ETIMEDOUT when another holds it, else the reason why there is none to take.
    KXGlobalSingleLock(KXString name, int milliseconds, int flag);
    ~KXGlobalSingleLock() { Unlock(); }
    KXGlobalSingleLock(const KXGlobalSingleLock&) = delete;
    KXGlobalSingleLock& operator=(const KXGlobalSingleLock&) = delete;

    void Unlock();

    const KXString m_strName;
    bool m_bLocked = false;
};
