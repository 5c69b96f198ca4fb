#pragma once

#include "core/services/IKXUI.h"
#include "core/threads/KXLock.h"
#include "ui/window/KXWndPtr.h"

#include <map>

// Keeps the focus within the platform's key window, and remembers for each top-level window where it was last.
class FocusService final : public IKXFocusService
{
public:
    explicit FocusService(IKXWindowRegistry& registry) : m_Registry(registry) {}

    KXWndPtr GetFocus(bool onlyIfActive);
    void GetFocus(KXWndPtr& focus, bool onlyIfActive) override;
    bool GetHasFocus(const KXWndPtr& window, bool orDescendant, bool onlyIfActive) override;
    KXWnd* GetFocusedChild(const KXWndPtr& window) override;
    void SetFocus(const KXWndPtr& window) override;

    // Catches up with a key window or an activation that the user or the platform changed.
    void FollowKeyWindow();

private:
    KXWndPtr ChooseFocusIn(NSWindow* key);
    void Store(const KXWndPtr& focus);
    void Notify();

    IKXWindowRegistry& m_Registry;
    // Worker threads ask for the focus too.
    KXLock m_Lock;
    KXWndPtr m_wndFocus;
    // By the number of the container's native window.
    std::map<int, KXWndPtr> m_mapLastFocus;

    // Which windows have been told that they have the focus and that they are active.
    KXWndPtr m_wndToldFocused;
    KXWndPtr m_wndToldActive;
    // Tells a notification whether its handlers moved the focus again.
    unsigned m_nNotifications = 0;
};
