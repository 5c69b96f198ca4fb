#pragma once

#include "ui/window/KXWndPtr.h"

class KXMenuManager;

// Supplies a window that fills one row of a menu.
class IKXMenuChildWindow
{
public:
    virtual ~IKXMenuChildWindow() = default;

    virtual KXSize GetMenuIdealSize() = 0;
    // Called when the row is first measured. Without a window the row stays empty.
    virtual KXWndPtr CreateMenu(KXWndPtr parent) = 0;
    // Called at every paint, with the visible part of the row.
    virtual bool PositionMenu(KXRect rect) = 0;
    virtual bool DestroyMenu() = 0;
    // While true, the selection does not move and losing the focus does not close the menu.
    virtual bool GetLocked() { return false; }
    virtual void SetMenuManager(KXMenuManager* manager) { m_pMenuManager = manager; }

protected:
    KXMenuManager* m_pMenuManager = nullptr;
};
