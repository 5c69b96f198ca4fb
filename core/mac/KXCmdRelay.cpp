/*
 * Posts pump calls and timers to the run loop, tagging posts with the relay so they can be
 * cancelled.
 */
#include "core/mac/KXCmdRelay.h"

#include "core/threads/KXCmdTarget.h"

using platform::RunLoop;

KXCmdRelay::~KXCmdRelay()
{
    RunLoop::Cancel(this);
    for (const auto& [id, timer] : m_mapTimers)
        RunLoop::StopTimer(timer);
}

void KXCmdRelay::PostProcessMessages()
{
    RunLoop::Post([this] { ProcessMessages(); }, this);
}

void KXCmdRelay::ProcessMessages() const
{
    m_pCmdTarget->Pump();
}

void KXCmdRelay::StartTimer(int id, int milliseconds)
{
    StopTimer(id);
    // Captures the target rather than the relay, so a tick does not touch a relay that its handler
    // destroyed.
    m_mapTimers[id] = RunLoop::StartTimer(milliseconds, [target = m_pCmdTarget, id] { target->OnTimer(id); });
}

void KXCmdRelay::StopTimer(int id)
{
    if (const auto entry = m_mapTimers.extract(id))
        RunLoop::StopTimer(entry.mapped());
}
