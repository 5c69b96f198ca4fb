#include "ui/controls/menu/KXMenuPopupWindow.h"

#include "ui/controls/menu/KXMenuManager.h"
#include "ui/window/KXWnd.h"

KXMenuPopupWindow::KXMenuPopupWindow() = default;

KXMenuPopupWindow::~KXMenuPopupWindow()
{
    // Closing the menu calls DestroyMenu, which must not reach the hooks of a derived class that is gone.
    m_wndChild.Delete();
    m_pOwnManager.reset();
}

bool KXMenuPopupWindow::Show(KXWndPtr owner, int value, KXRect screenAnchor, int gracePeriodMs, bool* aborted,
                             bool keepWhileHovered)
{
    if (aborted)
        *aborted = true;
    const KXDeleteProbe probe(&m_Lifetime);
    m_pOwnManager.reset();
    if (probe.GetDeleted())
        return false;

    m_nCallerValue = value;
    m_bSaveOnClose = true;
    m_rcLast.SetEmpty();
    m_pOwnManager = std::make_unique<KXMenuManager>();
    m_pOwnManager->SetCompact(true);
    m_pOwnManager->SetNoScrolling(true);
    m_pOwnManager->SetGracePeriod(gracePeriodMs);
    m_pOwnManager->CreateMenu(owner)->AddChildWindow(this, /*owned=*/false);

    // Watched also for a caller that asks nothing of it: a drop-down whose tracking was aborted or whose owner went
    // may have taken this window with it, so that nothing of it may be touched.
    bool trackingAborted = false;
    m_pOwnManager->Track(screenAnchor, &trackingAborted, keepWhileHovered);
    if (trackingAborted || !owner.IsWindow())
        return false;

    PopupMenuChild_Destroy();
    if (probe.GetDeleted())
        return false;
    m_pOwnManager.reset();
    m_pMenuManager = nullptr;
    m_rcLast.SetEmpty();
    if (aborted)
        *aborted = false;
    return true;
}

bool KXMenuPopupWindow::Hide()
{
    if (!m_pOwnManager)
        return false;
    m_pOwnManager->Cancel(/*fromOutside=*/false);
    return true;
}

KXWndPtr KXMenuPopupWindow::CreateMenu(KXWndPtr parent)
{
    m_wndChild = PopupMenuChild_Create(parent);
    if (!m_wndChild.IsWindow())
        return {};
    m_wndChild->SetParent(parent);
    return m_wndChild;
}

bool KXMenuPopupWindow::PositionMenu(KXRect rect)
{
    if (!m_wndChild.IsWindow())
        return false;
    if (rect == m_rcLast)
        return true;

    const bool isFirst = m_rcLast.IsEmpty();
    m_rcLast = rect;
    const KXDeleteProbe probe(&m_Lifetime);
    const auto isOpen = [&] { return !probe.GetDeleted() && m_wndChild.IsWindow(); };
    if (isFirst)
    {
        m_wndChild->ShowWindow(true);
        m_wndChild->SetFocus();
    }
    if (isOpen())
        m_wndChild->SetWindowPos(rect, 0);
    if (isFirst && isOpen())
        PopupMenuChild_UpdateOnFirstShow();
    if (isOpen())
        m_wndChild->ShowWindow(true);
    return true;
}

bool KXMenuPopupWindow::DestroyMenu()
{
    const KXDeleteProbe probe(&m_Lifetime);
    if (m_wndChild && m_bSaveOnClose)
        PopupMenuChild_Save();
    if (!probe.GetDeleted() && m_wndChild)
        PopupMenuChild_Destroy();
    if (!probe.GetDeleted())
        m_wndChild.Delete();
    return true;
}
