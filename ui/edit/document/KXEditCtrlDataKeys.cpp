#include "ui/edit/document/KXEditCtrlData.h"

#include "core/text/KXStringGlobals.h"
#include "ui/edit/document/KXEditCtrlProbe.h"
#include "ui/edit/suggestion/KXSuggestion.h"
#include "ui/window/ControlEvents.h"
#include "ui/window/KXKeyboard.h"

#include <algorithm>

namespace
{

constexpr int kLinesPerPage = 8;

struct Shortcut
{
    wchar_t letter;
    void (KXEditCtrlData::*operation)();
    bool worksReadOnly;
};

constexpr Shortcut kShortcuts[] = {
    {L'A', &KXEditCtrlData::SelectAll, true},  {L'C', &KXEditCtrlData::Copy, true},
    {L'X', &KXEditCtrlData::Cut, true},        {L'V', &KXEditCtrlData::Paste, false},
    {L'Z', &KXEditCtrlData::Undo, false},      {L'Y', &KXEditCtrlData::Redo, false},
    {L'B', &KXEditCtrlData::Bold, false},      {L'I', &KXEditCtrlData::Italic, false},
    {L'U', &KXEditCtrlData::Underline, false}, {L'K', &KXEditCtrlData::MacTextBox, false},
};

// 0 for a key that does not step through lines.
int GetLineStep(int key)
{
    switch (key)
    {
    case kKeyUp:
        return -1;
    case kKeyDown:
        return 1;
    case kKeyPageUp:
        return -kLinesPerPage;
    case kKeyPageDown:
        return kLinesPerPage;
    default:
        return 0;
    }
}

} // namespace

bool KXEditCtrlData::ProcessKeyDown(int key, bool command, bool shift)
{
    const KXEditCtrlProbe probe(this);
    if (m_pSuggestion && (m_pSuggestion->ProcessKeystroke(key) || probe.GetGone()))
        return true;

    const KXEditRangeEnds which = shift ? EDIT_CARET : EDIT_BOTH;
    if (const int lines = GetLineStep(key); lines != 0 && m_bMultiLine && m_bEditing)
    {
        ProcessLineStep(lines, which);
        return true;
    }

    switch (key)
    {
    // The container gets these two as well.
    case kKeyEscape:
        ProcessEscape(shift);
        return false;
    case kKeyReturn:
        ProcessReturn();
        return false;

    case kKeyLeft:
    case kKeyRight:
        ProcessArrow(key == kKeyLeft ? -1 : 1, /*byWord=*/command, which);
        return true;
    case kKeyHome:
    case kKeyEnd:
        ProcessHomeOrEnd(key == kKeyEnd, command, which);
        return true;
    case kKeyTab:
        return AcceptAutoComplete();
    case kKeyBackspace:
        DeleteAndUpdate(-1);
        return true;
    case kKeyForwardDelete:
        shift ? Cut() : Delete();
        return true;
    case kKeyDown:
        // Unless a single-line text is being edited, Down is for the container.
        if (m_bMultiLine || !m_bEditing)
            return false;
        if (m_bShowMenuButton && m_pMenuButton && FinishEditing(/*update=*/true))
            MenuClick();
        return true;
    case kKeyInsert:
        return (command || shift) && ProcessShortcut(command ? L'C' : L'V');
    default:
        return command && ProcessShortcut(KXKeyboard::GetCharFromKeyCode(key, /*shift=*/true));
    }
}

bool KXEditCtrlData::ProcessShortcut(wchar_t letter)
{
    for (const Shortcut& shortcut : kShortcuts)
    {
        if (shortcut.letter != KXStringGlobals::ToUpper(letter))
            continue;
        if (shortcut.worksReadOnly || !GetIsReadOnly())
            (this->*shortcut.operation)();
        return true;
    }
    return false;
}

void KXEditCtrlData::ProcessEscape(bool shift)
{
    if (shift && !GetIsReadOnly())
        Clear();
    else if (!shift && FinishEditing(/*update=*/true))
        GetWnd()->FireEvent(EVENT_EDIT_CANCEL);
}

void KXEditCtrlData::ProcessReturn()
{
    const KXEditCtrlProbe probe(this);
    if (m_bReturnFiresEvent)
        GetWnd()->FireEvent(EVENT_RETURN_PRESSED);
    if (probe.GetGone())
        return;

    if (m_bReturnFinishesEditing)
        FinishEditing(/*update=*/true);
    else if (m_bMultiLine)
        InsertString(L"\n");
    else if (m_Selection.m_Caret.GetIsValid())
        ProcessEnter();
}

void KXEditCtrlData::ProcessArrow(int direction, bool byWord, KXEditRangeEnds which)
{
    const bool wasSelected = m_Selection.GetIsRangeSelected();
    if (direction > 0 && AcceptAutoComplete())
        return;

    const KXEditCtrlPosition& leadingEnd = direction > 0 ? m_Selection.GetLater() : m_Selection.GetEarlier();
    if (byWord)
        direction > 0 ? m_Selection.End(EDIT_MOVE_WORD, which) : m_Selection.Home(EDIT_MOVE_WORD, which);
    else if (wasSelected && which == EDIT_BOTH && leadingEnd != m_Selection.m_Caret)
        m_Selection.SetPosition(leadingEnd, EDIT_CARET);
    else if (!m_Selection.MoveCharacter(direction, which, /*ensureVisible=*/true))
        return;

    // Word moves take each end on its own, which may leave them apart.
    if (which == EDIT_BOTH)
        m_Selection.SetPosition(m_Selection.m_Caret, EDIT_ANCHOR);
    ShowMovedCaret(wasSelected);
}

void KXEditCtrlData::ProcessLineStep(int lines, KXEditRangeEnds which)
{
    const bool wasSelected = m_Selection.GetIsRangeSelected();
    int line = 0;
    const int x = m_Selection.m_Caret.GetPositionX(line);
    const int target = std::min(std::max(line + lines, 0), m_Drawer.GetLineCount() - 1);
    if (target < 0 || target == line)
        return;

    const int y = m_Drawer.GetLineRectangle(target, /*scrolled=*/false).CenterPoint().y;
    m_Selection.SetPosition({x, y}, /*addScroll=*/false, which, /*anyPiece=*/true);
    ShowMovedCaret(wasSelected);
}

void KXEditCtrlData::ProcessHomeOrEnd(bool end, bool command, KXEditRangeEnds which)
{
    const bool inLine = m_bMultiLine && !command && !m_Selection.GetIsRangeSelected();
    const KXEditMoveModes mode = inLine ? EDIT_MOVE_LINE : EDIT_MOVE_TEXT;
    end ? m_Selection.End(mode, which) : m_Selection.Home(mode, which);
    GetWnd()->Redraw();
}

void KXEditCtrlData::ShowMovedCaret(bool wasSelected)
{
    m_Selection.Validate();
    if (wasSelected || m_Selection.GetIsRangeSelected())
        GetWnd()->Redraw();
    PositionCaret();
    GetWnd()->UpdateWindow();
}
