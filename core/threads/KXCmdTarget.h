#pragma once

#include "core/threads/KXDeleteProbe.h"
#include "core/threads/KXLock.h"

#include <cstdint>
#include <list>
#include <memory>

class KXCmdRelay;

struct KXCmd
{
    int m_nCommand = 0;
    int64_t m_nParam1 = 0;
    int64_t m_nParam2 = 0;
    int64_t m_nParam3 = 0;
    int m_nInternal = 0; // 1 marks a timer request from another thread.
};

class IKXCmdTarget
{
public:
    class IPumpFilter
    {
    public:
        // False leaves the command queued.
        virtual bool GetPump(const KXCmd& cmd) = 0;

        // False drops the command.
        virtual bool GetDispatch(const KXCmd& cmd) = 0;

    protected:
        ~IPumpFilter() = default;
    };

    virtual bool IsCmdTargetValid() = 0;
    virtual void Post(const KXCmd& cmd) = 0;
    virtual void Send(const KXCmd& cmd) = 0;
    virtual void Post(int command, int64_t param1 = 0, int64_t param2 = 0, int64_t param3 = 0) = 0;
    virtual void Send(int command, int64_t param1 = 0, int64_t param2 = 0, int64_t param3 = 0) = 0;
    virtual void Pump(IPumpFilter* filter = nullptr) = 0;
    virtual void SetTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;

protected:
    ~IKXCmdTarget() = default;
};

class IKXCmdTargetEvents
{
public:
    virtual void KXCmdTargetEvents_OnTimer(int id) = 0;

protected:
    ~IKXCmdTargetEvents() = default;
};

// Takes commands and timer requests from any thread and carries them out on its owner, the thread that created the
// target. The main thread's run loop pumps it; any other owner pumps by itself. A handler may destroy the target.
class KXCmdTarget : public IKXCmdTarget, public IKXCmdTargetEvents, private KXDeleteProbeHost
{
public:
    static constexpr int kPumpTimerId = 23000;

    explicit KXCmdTarget(bool create = true, bool flag = true);

    bool IsCmdTargetValid() override;
    void Post(const KXCmd& cmd) override;

    // Calls `OnCmd` on the calling thread, also on an invalid target.
    void Send(const KXCmd& cmd) override { OnCmd(cmd); }

    void Post(int command, int64_t param1 = 0, int64_t param2 = 0, int64_t param3 = 0) override;
    void Send(int command, int64_t param1 = 0, int64_t param2 = 0, int64_t param3 = 0) override;
    void Pump(IPumpFilter* filter = nullptr) override;

    // Starts or replaces a repeating timer.
    void SetTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;

    virtual ~KXCmdTarget();
    virtual void OnCmd(const KXCmd&) {}
    virtual void OnTimer(int /*id*/) {}
    void KXCmdTargetEvents_OnTimer(int id) override;

    bool CreateTarget(bool flag = true);
    void DestroyTarget();
    void PumpPendingTimers();

private:
    bool GetOnOwnerThread() const;
    bool TakeNextCommand(IPumpFilter* filter, KXCmd& cmd);
    void RequestTimer(const KXCmd& request);
    void CarryOutTimerRequest(const KXCmd& request);

    KXLock m_Lock;
    pthread_t m_OwnerThread = 0;
    std::list<KXCmd> m_Queue;
    std::unique_ptr<KXCmdRelay> m_pRelay;
};
