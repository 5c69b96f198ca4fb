/*
 * Runs a popup window through its life: native creation, an optional modal loop, dialog keys,
 * sizing limits and teardown. DoModal creates and shows the window through CreatePopup, then
 * RunModalLoop disables the owner and pumps messages until the window is gone. EndModal stores the
 * result, gives the owner and the previous focus back, and destroys the window, which is what lets
 * the loop return. Many of these calls run handlers that may delete the popup itself, so a delete
 * probe is checked before members are touched again.
 */
#include "ui/controls/dialog/KXPopupWnd.h"

#include "core/app/KXProcess.h"
#include "core/services/IKXTools.h"
#include "platform/Window.h"
#include "ui/controls/menu/KXMenuManager.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXWndTools.h"
#include "ui/window/mac/KXMsg.h"

#include <utility>

namespace
{

// Hit-test codes of the frame. The corners lie between the top and the last one.
enum EFrameParts : unsigned
{
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTBOTTOM = 15,
    HTBOTTOMRIGHT = 17,
};

// True for the codes 10, 11, 13, 14, 16 and 17: the left and right edges and the four corners. A
// corner such as 13 also passes ChangesHeight, as dragging it alters both sides.
bool ChangesWidth(unsigned part)
{
    return part >= HTLEFT && part <= HTBOTTOMRIGHT && part != HTTOP && part != HTBOTTOM;
}

bool ChangesHeight(unsigned part)
{
    return part > HTRIGHT && part <= HTBOTTOMRIGHT;
}

} // namespace

// An object deleted in the middle of its modal loop must still enable its owner, or that window
// would stay dead to input. RunModalLoop cannot do it then, since it returns at once when its
// probe reports the deletion.
KXPopupWnd::~KXPopupWnd()
{
    if (m_bInModalLoop)
        UpdateParentAndFocusOnModalFinish();
    KXPopupWnd::DestroyWindow();
}

unsigned KXPopupWnd::GetFrameStyle(bool unowned) const
{
    const unsigned style = (unowned ? WS_MINIMIZEBOX : WS_POPUP) | WS_CLIPCHILDREN;
    // A native window's frame is settled when it is made.
    if (GetPopupSizable() == SIZABLE_FRAMELESS)
        return style;
    // The thick frame also goes to the modes that fix one side. Their limit comes from
    // RestrictNativeFrame and OnGetMinMaxInfo, not from the style.
    const unsigned fixedFrame = GetUseThinBorder() ? WS_BORDER : WS_DLGFRAME;
    return style | WS_CAPTION | (GetShowCloseButton() ? WS_SYSMENU : 0) |
           (GetPopupSizable() == SIZABLE_NO ? fixedFrame : WS_THICKFRAME | WS_MAXIMIZEBOX);
}

bool KXPopupWnd::CreatePopup(KXWndPtr parent, KXSize size, bool unowned, bool show)
{
    // Blocks the layout through GetAllowLayout until ShowPopup has placed the window.
    m_bCreating = true;
    // Read before the window exists, because the new window may take the focus.
    // UpdateParentAndFocusOnModalFinish gives it back.
    m_wndPreviousFocus = GetFocus(/*onlyIfActive=*/true);
    const KXWndPtr owner = unowned ? KXWndPtr() : GetPopupOwner(parent, /*desktopIfNone=*/true, /*anyThread=*/false);
    // A popup that is shown again does not keep the owner it had last time.
    if (!IsWindow())
        m_wndParent.Delete();

    const KXWndDeleteProbe probe(this);
    const bool created = CreateEx(0, kPopupWindowClass, GetWindowName(), GetFrameStyle(unowned), KXRect(size), owner);
    if (created && show)
        ShowPopup(size);
    if (probe.GetDeleted())
        return false;

    // ShowPopup clears this as well, but it does not run when creation fails or `show` is false.
    m_bCreating = false;
    if (IKXTools* tools = GetKXTools(/*load=*/false); tools && created && IsWindow())
        tools->AddNativeWindow(GetHwnd());
    return created;
}

void KXPopupWnd::OnInitialize()
{
    KXControlsWnd::OnInitialize();
    SetWindowIconToMainApplication();
    SetFont(GetDefaultFont(), /*redraw=*/false, /*owned=*/false);
    if (GetPopupSizable() == SIZABLE_NO)
        ModifyStyle(WS_THICKFRAME, WS_BORDER, 0);
    else if (GetPopupSizable() == SIZABLE_FRAMELESS)
        ModifyStyle(WS_THICKFRAME | WS_BORDER, 0, 0);
    RestrictNativeFrame();
    // The size around an empty page, so it covers just what the window adds to its page.
    m_sizeIdeal = GetWindowSizeForPageSize({}, /*addBorders=*/true, /*scale=*/false);
}

// The frame is the window manager's, which does not ask before it resizes or closes, and has to be told beforehand.
void KXPopupWnd::RestrictNativeFrame()
{
    NSWindow* native = GetHwnd();
    if (!native)
        return;
    // Starts from the mask that the window already has, so that the other bits survive, and writes
    // it back only if a bit has changed.
    uint32_t mask = native->GetStyleMask();
    if (!GetShowCloseButton())
        mask &= ~platform::kClosable;
    if (GetPopupSizable() == SIZABLE_FIXED_WIDTH)
        mask |= platform::kFixedWidth;
    else if (GetPopupSizable() == SIZABLE_FIXED_HEIGHT)
        mask |= platform::kFixedHeight;
    if (mask != native->GetStyleMask())
        native->SetStyleMask(mask);
}

int KXPopupWnd::DoModal(KXWndPtr parent, KXSize size)
{
    if (!KXProcess::GetInMainThread())
        return kResultNone;
    // For a window that already exists, `parent` and `size` are ignored and only the loop is run.
    if (!IsWindow() && !CreatePopup(parent, size, /*unowned=*/false, /*show=*/true))
        return kResultNone;
    return RunModalLoop();
}

int KXPopupWnd::RunModalLoop()
{
    if (!KXProcess::GetInMainThread() || !IsWindow())
        return kResultNone;

    // The former value is put back afterwards, so a loop started inside another one does not clear
    // the flag for the outer one.
    const bool wasInModalLoop = std::exchange(m_bInModalLoop, true);
    // Clears the result of an earlier run. Without this, a window that is destroyed without
    // EndModal would report the old answer.
    m_nModalResult = kResultNone;
    if (const KXWndPtr owner = GetParent(); owner.IsWindow() && owner->GetWindowEnabled())
    {
        // Only an owner that was enabled is disabled and remembered. One that something else had
        // disabled already is therefore not enabled by mistake when this loop ends.
        owner->EnableWindow(false);
        m_wndDisabledOwner = owner;
    }

    const KXWndDeleteProbe probe(this);
    bool stop = false;
    KXWndTools::RunModalLoop(stop, this, KXWndTools::kNoTimeout);
    if (probe.GetDeleted())
        return kResultNone;

    // The loop also ends when the application quits, or when something else destroys the window.
    const int result = m_nModalResult;
    m_bInModalLoop = wasInModalLoop;
    // Does nothing more if EndModal has already run it, since the first call empties both
    // pointers. It matters when the loop ended in another way.
    UpdateParentAndFocusOnModalFinish();
    if (!probe.GetDeleted())
        DestroyWindow();
    return result;
}

// The owner is enabled before the focus returns, as the control to be focused may lie inside it
// and a disabled window may refuse the focus. Each pointer is emptied before it is used, so a
// repeated or nested call does not act on it twice.
void KXPopupWnd::UpdateParentAndFocusOnModalFinish()
{
    if (const KXWndPtr owner = std::exchange(m_wndDisabledOwner, {}); owner)
        owner->EnableWindow(true);
    if (const KXWndPtr focus = std::exchange(m_wndPreviousFocus, {}); focus)
        focus->SetFocus();
}

void KXPopupWnd::EndModal(int result, bool post)
{
    if (post)
    {
        // The result travels in wParam, and WindowProc calls EndModal again with it on the
        // window's own thread.
        PostMessage(WM_KX_END_MODAL, result, 0);
        return;
    }

    // Must be set before DestroyWindow, because RunModalLoop reads it once the window is gone.
    m_nModalResult = result;
    const KXWndDeleteProbe probe(this);
    UpdateParentAndFocusOnModalFinish();
    if (probe.GetDeleted())
        return;
    // Needs the live window, so it comes before DestroyWindow.
    SavePlacement();
    DestroyWindow();
}

void KXPopupWnd::OnClose()
{
    EndModal(kResultNone);
}

long long KXPopupWnd::WindowProc(unsigned message, long long wParam, long long lParam)
{
    if (message != WM_KX_END_MODAL)
        return KXControlsWnd::WindowProc(message, wParam, lParam);
    EndModal(static_cast<int>(wParam));
    return 1;
}

bool KXPopupWnd::PreTranslateMessage(KXMsg* message)
{
    int character = 0, key = 0;
    // `key` is filled in only for a key-down message, so the tests below must stay behind
    // isKeyDown. A null message falls through to the base class.
    const bool isKeyDown = message && message->GetMessage() == WM_KEYDOWN &&
                           KXWndTools::GetMessageKey(message, character, key, /*keyUpToo=*/false, false);
    if (isKeyDown && GetAutomaticKeyboardNavigation() && GetWindowEnabled() && HandleDialogKey(key))
        return true;
    return KXControlsWnd::PreTranslateMessage(message);
}

// Returns true when the key is used up. The order decides who gets it: Command-W or Control-W
// closes the popup even under an open menu, then a menu takes Return and Escape, then the focused
// control, and only then the dialog.
bool KXPopupWnd::HandleDialogKey(int key)
{
    if (key == kKeyW && (KXKeyboard::GetKeyPressed(kKeyCommand) || KXKeyboard::GetKeyPressed(kKeyControl)))
    {
        OnClose();
        return true;
    }
    if (key != kKeyReturn && key != kKeyEscape)
        return false;

    // A menu can stay open while the focus is in its owner.
    if (KXMenuManager* menu = KXMenuManager::GetTrackingOver(this))
    {
        menu->MoveSelection(key);
        return true;
    }
    // A control that wants the key for itself gets it through the normal dispatch, so Return there
    // does not trigger OnOK.
    if (const KXWndPtr focus = GetFocus(/*onlyIfActive=*/true); focus.IsWindow() && focus->GetWantsSpecialKey(key))
        return false;
    key == kKeyReturn ? OnOK() : OnCancel();
    return true;
}

void KXPopupWnd::OnTimer(unsigned id)
{
    if (id != TIMER_POPUP_FOREGROUND)
        return KXControlsWnd::OnTimer(id);
    // ShowPopup starts this timer for a single shot, so it is stopped at its first tick.
    KillTimer(id);
    // A dialog or a menu that has been opened over it meanwhile keeps the keyboard.
    if (GetWindowEnabled() && !KXMenuManager::GetTrackingOver(this))
        BringToForeground(/*activate=*/false);
}

bool KXPopupWnd::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    DrawDialogBack(buffer, rect);
    DrawSkinItems(buffer, rect, mouse);
    return true;
}

void KXPopupWnd::OnGetMinMaxInfo(MINMAXINFO* info)
{
    // The fixed side binds the user, not the program: during SetWindowPosInternal the mode counts
    // as SIZABLE_BOTH and the limits are left alone. Otherwise a window 400 wide gets 400 as both
    // minimum and maximum width, and could not be given another width by code either.
    const int mode = m_bSizingInternally ? SIZABLE_BOTH : GetPopupSizable();
    if (mode == SIZABLE_FIXED_WIDTH)
        info->ptMinTrackSize.x = info->ptMaxTrackSize.x = GetWindowRect().Width();
    else if (mode == SIZABLE_FIXED_HEIGHT)
        info->ptMinTrackSize.y = info->ptMaxTrackSize.y = GetWindowRect().Height();
    KXControlsWnd::OnGetMinMaxInfo(info);
}

bool KXPopupWnd::SetWindowPosInternal(const KXWndPtr& insertAfter, int x, int y, int cx, int cy, unsigned flags)
{
    const KXWndDeleteProbe probe(this);
    // Saved and restored rather than set to false, because a size handler may call this again
    // before the outer call is done.
    const bool wasSizing = std::exchange(m_bSizingInternally, true);
    const bool result = KXControlsWnd::SetWindowPosInternal(insertAfter, x, y, cx, cy, flags);
    if (!probe.GetDeleted())
        m_bSizingInternally = wasSizing;
    return result;
}

bool KXPopupWnd::OnSetCursor(const KXWndPtr& window, unsigned hitTest, unsigned message)
{
    const int mode = GetPopupSizable();
    // A corner counts as fixed in both modes, although one of its directions can still be dragged.
    // With a fixed width, code 13 shows the arrow while 12, the top edge, keeps its usual cursor.
    const bool isFixedEdge = (mode == SIZABLE_FIXED_WIDTH && ChangesWidth(hitTest)) ||
                             (mode == SIZABLE_FIXED_HEIGHT && ChangesHeight(hitTest));
    if (!isFixedEdge)
        return KXControlsWnd::OnSetCursor(window, hitTest, message);
    LoadSetCursor(IDC_ARROW);
    return true;
}
