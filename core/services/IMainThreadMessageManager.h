#pragma once

#include <cstdint>

class IMainThreadMessageManagerCallback
{
public:
    virtual int MainThreadMessageManager_ProcessMainThreadMessage(int message, int64_t value) = 0;

protected:
    ~IMainThreadMessageManagerCallback() = default;
};

// Carries messages from any thread to the main thread's run loop, in posting order.
class IMainThreadMessageManager
{
public:
    // Not 0 when the message is queued.
    virtual int Post(IMainThreadMessageManagerCallback* callback, int message, int64_t value) = 0;

    // Delivers the callback's pending messages now, on the calling thread, and gives their number.
    virtual int Pump(IMainThreadMessageManagerCallback* callback) = 0;

    // Drops its pending messages and waits for one that another thread is delivering. It may be destroyed afterwards.
    virtual void Unregister(IMainThreadMessageManagerCallback* callback) = 0;

protected:
    ~IMainThreadMessageManager() = default;
};
