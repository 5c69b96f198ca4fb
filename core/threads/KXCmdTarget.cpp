/*
 * Queues commands under a recursive lock and hands them to `OnCmd` on the owner thread. `Post`
 * appends and notifies the relay; `Pump` then takes one command at a time through
 * `TakeNextCommand`. Timer requests from other threads travel in the same queue, marked as
 * internal, and end in `CarryOutTimerRequest` instead of `OnCmd`.
 */
#include "core/threads/KXCmdTarget.h"

#include "core/mac/KXCmdRelay.h"

#include <algorithm>

namespace
{

constexpr int kInternal = 1;

enum ETimerRequests
{
    REQUEST_SET_TIMER = 1,
    REQUEST_KILL_TIMER = 2,
};

class TimerRequestFilter final : public IKXCmdTarget::IPumpFilter
{
public:
    bool GetPump(const KXCmd& cmd) override
    {
        return cmd.m_nInternal == kInternal &&
               (cmd.m_nCommand == REQUEST_SET_TIMER || cmd.m_nCommand == REQUEST_KILL_TIMER);
    }

    bool GetDispatch(const KXCmd&) override { return true; }
};

} // namespace

KXCmdTarget::KXCmdTarget(bool create, bool flag)
{
    if (create)
        CreateTarget(flag);
}

KXCmdTarget::~KXCmdTarget()
{
    DestroyTarget();
}

bool KXCmdTarget::CreateTarget(bool)
{
    const KXSingleLock lock(&m_Lock);
    // A second call keeps the existing relay and owner thread.
    if (!m_pRelay)
    {
        m_OwnerThread = pthread_self();
        m_pRelay = std::make_unique<KXCmdRelay>(this);
    }
    return true;
}

void KXCmdTarget::DestroyTarget()
{
    const KXSingleLock lock(&m_Lock);
    // The queue is emptied together with the relay, so a queued request implies a relay, which
    // `CarryOutTimerRequest` uses without a check.
    m_Queue.clear();
    m_pRelay.reset();
}

bool KXCmdTarget::IsCmdTargetValid()
{
    const KXSingleLock lock(&m_Lock);
    return m_pRelay != nullptr;
}

bool KXCmdTarget::GetOnOwnerThread() const
{
    return pthread_equal(pthread_self(), m_OwnerThread) != 0;
}

void KXCmdTarget::Post(const KXCmd& cmd)
{
    const KXSingleLock lock(&m_Lock);
    if (!m_pRelay)
        return;
    m_Queue.push_back(cmd);
    m_pRelay->PostProcessMessages();
}

void KXCmdTarget::Post(int command, int64_t param1, int64_t param2, int64_t param3)
{
    Post(KXCmd{command, param1, param2, param3});
}

void KXCmdTarget::Send(int command, int64_t param1, int64_t param2, int64_t param3)
{
    Send(KXCmd{command, param1, param2, param3});
}

void KXCmdTarget::Pump(IPumpFilter* filter)
{
    // `OnCmd` may destroy this object, so the probe is asked before any member is touched again.
    const KXDeleteProbe probe(this);
    KXCmd cmd;
    while (!probe.GetDeleted() && TakeNextCommand(filter, cmd))
        OnCmd(cmd);
}

// Carries out the timer requests that it passes on the way.
bool KXCmdTarget::TakeNextCommand(IPumpFilter* filter, KXCmd& cmd)
{
    // Held only while a command is taken out, so `OnCmd` runs without the lock unless the caller
    // of `Pump` holds it.
    const KXSingleLock lock(&m_Lock);
    for (auto position = m_Queue.begin(); position != m_Queue.end();)
    {
        cmd = *position;
        const bool picked = !filter || filter->GetPump(cmd);
        const bool dropped = picked && filter && !filter->GetDispatch(cmd);
        // A command stays queued if the filter does not pick it or a thread other than the owner
        // pumps. One that the filter drops is removed on any thread.
        if (!dropped && !(picked && GetOnOwnerThread()))
        {
            ++position;
            continue;
        }

        position = m_Queue.erase(position);
        if (dropped)
            continue;
        if (cmd.m_nInternal != kInternal)
            return true;
        CarryOutTimerRequest(cmd);
    }
    return false;
}

void KXCmdTarget::PumpPendingTimers()
{
    // This filter picks nothing but timer requests, so `OnCmd` is not called and `RequestTimer`
    // can pump while it holds the lock.
    TimerRequestFilter filter;
    Pump(&filter);
}

void KXCmdTarget::SetTimer(int id, int milliseconds)
{
    // Zero and negative times become 1 millisecond.
    RequestTimer({REQUEST_SET_TIMER, id, std::max(milliseconds, 1), 0, kInternal});
}

void KXCmdTarget::KillTimer(int id)
{
    RequestTimer({REQUEST_KILL_TIMER, id, 0, 0, kInternal});
}

void KXCmdTarget::RequestTimer(const KXCmd& request)
{
    const KXSingleLock lock(&m_Lock);
    if (!m_pRelay)
        return;
    // The relay's timers are touched only on the owner thread; other threads queue the request.
    if (!GetOnOwnerThread())
        return Post(request);

    // An older request from another thread must not undo this one later.
    PumpPendingTimers();
    CarryOutTimerRequest(request);
}

void KXCmdTarget::CarryOutTimerRequest(const KXCmd& request)
{
    const int id = static_cast<int>(request.m_nParam1);
    if (request.m_nCommand == REQUEST_SET_TIMER)
        m_pRelay->StartTimer(id, static_cast<int>(request.m_nParam2));
    else if (request.m_nCommand == REQUEST_KILL_TIMER)
        m_pRelay->StopTimer(id);
}

void KXCmdTarget::KXCmdTargetEvents_OnTimer(int id)
{
    // This id is reserved for pumping and does not reach `OnTimer`.
    if (id == kPumpTimerId)
        Pump();
    else
        OnTimer(id);
}
