/*
 * Declares the locked map from native windows to their KXWnd objects.
 */
#pragma once

#include "core/services/IKXUI.h"
#include "core/threads/KXLock.h"

#include <map>

class WindowRegistry final : public IKXWindowRegistry
{
public:
    void Register(NSWindow* native, KXWnd* window) override;
    void Unregister(NSWindow* native) override;
    KXWnd* GetWindow(NSWindow* native, bool flag) override;
    KXWnd* GetWindowFromNumber(int number) override;

private:
    KXLock m_Lock;
    /* Plain pointers that own nothing, so windows must be unregistered. */
    std::map<NSWindow*, KXWnd*> m_mapWindows;
};
