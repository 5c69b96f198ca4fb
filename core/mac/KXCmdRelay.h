#pragma once

#include "platform/RunLoop.h"

#include <map>

class KXCmdTarget;

// Brings a command target's pump and timer ticks onto the main thread's run loop, and leaves nothing there when it is
// destroyed, which a handler may do. The target's lock guards it.
class KXCmdRelay
{
public:
    explicit KXCmdRelay(KXCmdTarget* target) : m_pCmdTarget(target) {}
    ~KXCmdRelay();
    KXCmdRelay(const KXCmdRelay&) = delete;
    KXCmdRelay& operator=(const KXCmdRelay&) = delete;

    void PostProcessMessages();

    // Replaces a timer of the same id.
    void StartTimer(int id, int milliseconds);
    void StopTimer(int id);

private:
    void ProcessMessages() const;

    KXCmdTarget* const m_pCmdTarget;
    std::map<int, platform::RunLoop::TimerId> m_mapTimers;
};
