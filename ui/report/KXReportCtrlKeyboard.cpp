#include "core/text/KXStringGlobals.h"
#include "ui/report/KXReportCtrl.h"
#include "ui/window/KXKeyboard.h"

namespace
{

// After this pause the next character starts a new name.
constexpr unsigned kTypedNavigationMs = 1250;
constexpr int kFirstNonAscii = 128;

bool GetShiftHeld()
{
    return KXKeyboard::GetKeyPressed(kKeyShift);
}

bool GetCommandHeld()
{
    return KXKeyboard::GetKeyPressed(kKeyCommand);
}

bool GetIsMoveKey(int key)
{
    return key == kKeyUp || key == kKeyDown || key == kKeyLeft || key == kKeyRight || key == kKeyPageUp ||
           key == kKeyPageDown;
}

} // namespace

bool KXReportCtrl::GetWantsSpecialKey(int key)
{
    if (key == kKeySpace)
        return GetWantsSpaceCharacter();
    return GetIsMoveKey(key) || key == kKeyHome || key == kKeyEnd || key == kKeyReturn;
}

bool KXReportCtrl::GetWantsSpaceCharacter()
{
    const KXReportCtrlItem* selected = GetFirstSelectedItem();
    return GetShowCheckboxes() || !m_strTyped.IsEmpty() || GetCommandHeld() || (selected && selected->GetExpandable());
}

void KXReportCtrl::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    const KXWndDeleteProbe probe(this);
    const bool used = !GetIsInPlaceEditing(/*includeEnding=*/true) && ProcessKeystroke(key, /*isCharacter=*/false);
    if (!used && probe.Survived())
        KXReportCtrlDraw::OnKeyDown(key, repeat, flags);
}

void KXReportCtrl::OnChar(unsigned character, unsigned repeat, unsigned flags)
{
    // These have been seen as keys.
    const bool isKey = character == L'\n' || character == L'\r' || character == L' ';
    const KXWndDeleteProbe probe(this);
    const bool used =
        !isKey && !GetIsInPlaceEditing(/*includeEnding=*/true) && ProcessKeystroke(character, /*isCharacter=*/true);
    if (!used && probe.Survived())
        KXReportCtrlDraw::OnChar(character, repeat, flags);
}

bool KXReportCtrl::ProcessKeystroke(int key, bool isCharacter)
{
    if (isCharacter)
        return (key >= kFirstNonAscii || KXStringGlobals::IsPrint(key)) && ProcessTypedCharacter(key);
    if (key == kKeySpace)
        return ProcessSpace();

    if (key == kKeyHome || key == kKeyEnd)
        ProcessHomeOrEnd(key == kKeyHome);
    else if (key == kKeyReturn)
        ProcessReturn();
    else if (GetIsMoveKey(key))
        ProcessMoveKey(key);
    else
        return false;
    return true;
}

bool KXReportCtrl::ProcessSpace()
{
    if (!GetShowCheckboxes() && !m_strTyped.IsEmpty())
        return ProcessTypedCharacter(L' ');

    KXReportCtrlItem* selected = GetFirstSelectedItem();
    if (GetShowCheckboxes())
        CheckToggle(selected);
    else if (selected && selected->GetExpandable())
        ExpandToggle(selected, /*ensureVisible=*/false);
    else if (GetCommandHeld())
        SelectToggle(GetAnchorItem(), /*add=*/true);
    else
        return false;
    return true;
}

void KXReportCtrl::ProcessHomeOrEnd(bool home)
{
    KXReportCtrlItem* item = home ? GetRootItem() : GetLastItem(/*includeCollapsed=*/false);
    if (GetShiftHeld())
    {
        SelectRange(item, /*add=*/false);
        return;
    }

    if (home)
        AppendDataChangeFlag(REPORT_CHANGE_DATA);
    const KXWndDeleteProbe probe(this);
    Select(home ? GetNextSelectableItem(item, /*includeItself=*/true) : item);
    if (home && probe.Survived())
        SetScroll(kKeepScroll, 0, /*animate=*/true);
}

void KXReportCtrl::ProcessReturn()
{
    KXReportCtrlItem* selected = GetFirstSelectedItem();
    if (!selected)
        return;
    const KXWndDeleteProbe probe(this);
    ProcessDoubleClick(selected, GetKeyboardActionScreenPoint(selected) - GetClientToScreenOffset(),
                       /*fromKeyboard=*/true);
    if (probe.Survived())
        SetFocus();
}

void KXReportCtrl::ProcessMoveKey(int key)
{
    LayoutReportControl(/*force=*/false);
    KXReportCtrlItem* caret = GetCaretItem() ? GetCaretItem() : GetFirstSelectedItem();
    const KXWndDeleteProbe probe(this);
    if (!caret)
        MoveCaret(GetNextSelectableItem(nullptr, /*includeItself=*/true));
    else if ((key == kKeyLeft || key == kKeyRight) && !GetGridStyleNavigation())
        ProcessTreeArrow(caret, key == kKeyRight);
    else
        MoveCaret(GetMoveTarget(caret, key));
    if (probe.Survived())
        UpdateAfterKeyboardNavigate();
}

void KXReportCtrl::ProcessTreeArrow(KXReportCtrlItem* caret, bool right)
{
    if (right)
        Expand(caret);
    else if (caret->GetFlag(ITEM_EXPANDED))
        Collapse(caret);
    else if (!GetItemIsAtRoot(caret))
        Select(caret->GetParent());
}

KXReportCtrlItem* KXReportCtrl::GetMoveTarget(KXReportCtrlItem* caret, int key)
{
    if (key == kKeyLeft || key == kKeyRight)
    {
        KXReportCtrlItem* sibling = key == kKeyLeft ? caret->GetPreviousSibling() : caret->GetNextSibling();
        if (sibling && (sibling->GetRow() != caret->GetRow() || sibling->GetColumn() != caret->GetColumn()))
            return sibling;
        return key == kKeyLeft && !GetItemIsAtRoot(caret) ? caret->GetParent() : caret;
    }

    // A caret inside a branch that has been collapsed has no row to count from.
    while (caret->GetRow() < 0 && !GetItemIsAtRoot(caret))
        caret = caret->GetParent();
    const int rows = key == kKeyPageUp || key == kKeyPageDown ? GetVisibleRows() : 1;
    return GetDeltaRowItem(caret, key == kKeyUp || key == kKeyPageUp ? -rows : rows, /*any=*/false,
                           SELECT_MODE_KEYBOARD);
}

void KXReportCtrl::MoveCaret(KXReportCtrlItem* target)
{
    if (GetShiftHeld())
    {
        SelectRange(target, /*add=*/false);
        return;
    }
    if (GetCommandHeld())
    {
        AppendDataChangeFlag(REPORT_CHANGE_DATA);
        SetAnchorAndCaret(target);
        return;
    }

    const KXWndDeleteProbe probe(this);
    const bool autoExpand = GetAutoExpandEnabled();
    SetAutoExpandEnabled(false);
    Select(target);
    if (!probe.GetDeleted())
        SetAutoExpandEnabled(autoExpand);
}

bool KXReportCtrl::ProcessTypedCharacter(wchar_t character)
{
    if (GetCommandHeld())
        return false;
    m_strTyped += character;
    SetTimer(TIMER_REPORT_TYPED_NAVIGATION, kTypedNavigationMs);

    const CProbe probe(this);
    if (KXReportCtrlItem* item = GetTypedNavigationItem(KXString(m_strTyped), GetFirstSelectedItem()))
    {
        Select(item, /*add=*/false, SWITCH_ON, /*ensureVisible=*/false);
        if (probe.Survived(item))
            EnsureVisible(item, /*includeNext=*/true, ENSURE_MINIMAL, /*animate=*/true);
    }
    return true;
}
