#pragma once

#include "core/threads/KXDeleteProbe.h"
#include "ui/controls/menu/IKXMenuChildWindow.h"

#include <memory>

// A drop-down: a menu whose only row is the window that a derived class supplies. It may be destroyed while it is open;
// the hooks are then not called again, and the derived class's destructor has to dispose of that window.
class KXMenuPopupWindow : public IKXMenuChildWindow
{
public:
    KXMenuPopupWindow();
    ~KXMenuPopupWindow() override;

    KXSize GetMenuIdealSize() override { return PopupMenuChild_GetIdealSize(); }
    KXWndPtr CreateMenu(KXWndPtr parent) override;
    bool PositionMenu(KXRect rect) override;
    bool DestroyMenu() override;

    // Returns when the drop-down has closed. False, with `aborted` set, when the owner or this object was destroyed or
    // the application is quitting: the caller must then touch neither. The grace period is -1 for none.
    virtual bool Show(KXWndPtr owner, int value, KXRect screenAnchor, int gracePeriodMs, bool* aborted,
                      bool keepWhileHovered);
    // False when it is not open.
    virtual bool Hide();

    virtual KXWndPtr PopupMenuChild_Create(KXWndPtr parent) = 0;
    virtual KXSize PopupMenuChild_GetIdealSize() = 0;
    // The window has just been given its first rectangle.
    virtual void PopupMenuChild_UpdateOnFirstShow() = 0;
    virtual void PopupMenuChild_Save() = 0;
    // Is also called when the window is gone already.
    virtual void PopupMenuChild_Destroy() = 0;

    // Every Show sets it again.
    void SetSaveOnClose(bool save) { m_bSaveOnClose = save; }
    // Null while it is not open.
    KXMenuManager* GetMenuManager() const { return m_pOwnManager.get(); }

protected:
    // The `value` of the last Show.
    int m_nCallerValue = -1;
    bool m_bSaveOnClose = true;
    KXWndPtr m_wndChild;

private:
    std::unique_ptr<KXMenuManager> m_pOwnManager;
    // Empty until the window is first placed.
    KXRect m_rcLast;
    KXDeleteProbeHost m_Lifetime;
};
