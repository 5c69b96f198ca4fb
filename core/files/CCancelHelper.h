#pragma once

#include "core/threads/KXLock.h"

#include <atomic>

class ICancelHelperCallback
{
public:
    virtual bool CancelHelper_Cancel(bool cancel) = 0;

protected:
    ~ICancelHelperCallback() = default;
};

// A cancel token that any thread may set.
class CCancelHelper
{
public:
    bool GetCancel() const { return m_bCancel; }

    // Tells the callback when the flag changes.
    void SetCancel(bool cancel)
    {
        const KXSingleLock lock(&m_Lock);
        if (m_bCancel.exchange(cancel) != cancel && m_pCallback)
            m_pCallback->CancelHelper_Cancel(cancel);
    }

    void SetCancelWithoutCallback(bool cancel) { m_bCancel = cancel; }

    // Waits for a call of the previous callback that is under way, so that one may be destroyed afterwards.
    void SetCallback(ICancelHelperCallback* callback)
    {
        const KXSingleLock lock(&m_Lock);
        m_pCallback = callback;
    }

private:
    std::atomic<bool> m_bCancel = false;
    ICancelHelperCallback* m_pCallback = nullptr;
    KXLock m_Lock;
};
