#include "ui/edit/KXEditCtrl.h"

#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "core/text/KXStringGlobals.h"
#include "ui/controls/menu/KXMenuManager.h"
#include "ui/edit/document/KXEditCtrlTagStack.h"
#include "ui/edit/suggestion/KXSuggestion.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXWndTools.h"

#include <algorithm>

namespace
{
constexpr int kFirstVariantId = 10000;
constexpr wchar_t kFirstNonAscii = 128;
} // namespace

KXEditCtrlPosition KXEditCtrl::GetPositionAt(KXPoint point)
{
    KXEditCtrlPosition position(this);
    position.SetFromPoint(point, /*addScroll=*/true, /*snap=*/false, /*anyPiece=*/true);
    return position;
}

bool KXEditCtrl::GetIsLinkAt(const KXEditCtrlPosition& position) const
{
    const KXEditCtrlTextDrawPiece* piece = m_Drawer.GetDrawPiece(position.m_nPiece);
    return piece && piece->GetIsLink();
}

// Plain text has no tags.
void KXEditCtrl::ParseTagsAt(const KXEditCtrlPosition& position, KXEditCtrlTagStack& stack) const
{
    if (const KXEditCtrlTextDrawPiece* piece = m_Drawer.GetDrawPiece(position.m_nPiece); piece && m_bRich)
        stack.ParseToCharacter(GetTokenText(piece->m_pToken), std::max(piece->m_nIndex, piece->m_nTagPosition));
}

void KXEditCtrl::OnLButtonDown(KXPoint point)
{
    const bool onControl = GetControl(point, EInteractiveModes::Click, /*useCapture=*/true, /*recursive=*/false);
    const KXWndDeleteProbe probe(this);
    KXControlWnd::OnLButtonDown(point);
    if (onControl || !probe.Survived())
        return;

    KXEditCtrlPosition position = GetPositionAt(point);
    ProcessLButtonDown(point, position);
}

bool KXEditCtrl::ProcessLButtonDown(KXPoint point, KXEditCtrlPosition& position)
{
    if (GetIsLinkAt(position))
    {
        KXEditCtrlTagStack stack(this);
        ParseTagsAt(position, stack);
        return ProcessLeftClickClickableItem(point, position, stack);
    }

    const KXWndDeleteProbe probe(this);
    if (m_bEditing)
    {
        const KXEditRangeEnds which = KXKeyboard::GetKeyPressed(kKeyShift) ? EDIT_CARET : EDIT_BOTH;
        m_Selection.SetPosition(point, /*addScroll=*/true, which, /*anyPiece=*/false);
        m_Selection.Validate();
        Redraw();
        SetFocus();
    }
    else
    {
        KXEditCtrlPosition start(this);
        start.SetFromPoint(point, /*addScroll=*/true, /*snap=*/true, /*anyPiece=*/false);
        StartEditing(&start, EDIT_SELECT_BY_OPTION);
    }

    if (probe.Survived())
    {
        m_bMouseSelecting = true;
        SetCapture();
    }
    return true;
}

void KXEditCtrl::OnMouseMove(KXPoint point)
{
    if (m_bMouseSelecting)
    {
        m_Selection.SetPosition(point, /*addScroll=*/true, EDIT_CARET, /*anyPiece=*/false);
        m_Selection.Validate();
    }

    if (m_bMouseSelecting || m_nFrameStyle == EFrameStyles::ComboBox)
    {
        Redraw();
    }
    else
    {
        RedrawLinesAt(m_ptLastMouseMove);
        RedrawLinesAt(point);
    }
    KXControlWnd::OnMouseMove(point);
}

void KXEditCtrl::OnLButtonUp(KXPoint point)
{
    // The end of editing also ends the selecting, but leaves the capture.
    m_bMouseSelecting = false;
    ReleaseCapture();
    KXControlWnd::OnLButtonUp(point);
}

void KXEditCtrl::OnLButtonDblClk(KXPoint)
{
    // The words of a password are part of the secret.
    if (m_bPassword)
        return SelectAll();
    m_Selection.Home(EDIT_MOVE_RUN, EDIT_ANCHOR);
    m_Selection.End(EDIT_MOVE_RUN, EDIT_CARET);
    Redraw();
}

void KXEditCtrl::OnLButtonTplClk(KXPoint)
{
    SelectAll();
}

void KXEditCtrl::OnMouseWheel(short delta, KXPoint point)
{
    const KXTypedWndPtr<KXScrollbar>& bar = m_Scrollbars.GetVertical();
    if (!bar || !bar->GetRequired())
        return KXControlWnd::OnMouseWheel(delta, point);
    bar->MouseWheel(delta);
    UpdateScrollbars();
}

void KXEditCtrl::OnMouseEnter()
{
    Redraw();
}

void KXEditCtrl::OnMouseLeave()
{
    KXControlWnd::OnMouseLeave();
    Redraw();
}

int KXEditCtrl::OnGetCursor(KXPoint point)
{
    if (GetControl(point, EInteractiveModes::Hover, /*useCapture=*/true, /*recursive=*/false))
        return IDC_ARROW;
    if (GetIsLinkAt(GetPositionAt(point)))
        return IDC_HAND;
    return GetIsReadOnly() || !GetTokenFromPoint(point, /*addScroll=*/true, /*snap=*/true) ? IDC_ARROW : IDC_IBEAM;
}

KXString KXEditCtrl::OnGetTooltipText(KXPoint point)
{
    KXEditCtrlTagStack stack(this);
    ParseTagsAt(GetPositionAt(point), stack);
    const int link = stack.Find(kTagLink);
    if (link < 0)
        return m_strTooltip;

    KXString title = stack.m_aryOpenTags[link]->GetAttribute(L"title");
    title.Dehtmlify();
    title.FixLineBreaks(/*tidy=*/false, L"\r\n");
    return title.IsEmpty() ? m_strTooltip : title;
}

bool KXEditCtrl::OnContextMenu(const KXWndPtr&, KXPoint)
{
    const KXWndDeleteProbe probe(this);
    ShowMenu(KXMousePoint());
    if (probe.Survived() && !m_bEditing)
        StartEditing(nullptr, EDIT_SELECT_KEEP);
    return true;
}

void KXEditCtrl::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    WindowProc(WM_KEYDOWN, key, 0);
    if (!KXKeyboard::GetKeyPressed(kKeyOption))
    {
        const KXWndDeleteProbe probe(this);
        const bool taken = ProcessKeyDown(static_cast<int>(key), KXKeyboard::GetKeyPressed(kKeyCommand),
                                          KXKeyboard::GetKeyPressed(kKeyShift));
        if (taken || !probe.Survived())
            return;
    }
    KXControlWnd::OnKeyDown(key, repeat, flags);
}

void KXEditCtrl::OnKeyUp(unsigned key, unsigned repeat, unsigned flags)
{
    WindowProc(WM_KEYUP, key, 0);
    KXControlWnd::OnKeyUp(key, repeat, flags);
}

bool KXEditCtrl::WindowProc(unsigned message, long long wParam, long long)
{
    if ((message != WM_KEYDOWN && message != WM_KEYUP) || wParam != kKeyCommand)
        return false;
    RedrawLinesAt(KXMousePoint(this));
    return true;
}

bool KXEditCtrl::GetIsInsertable(wchar_t character) const
{
    return character >= kFirstNonAscii || KXStringGlobals::IsPrint(character) || (character == L'\t' && m_bKeepTabs);
}

void KXEditCtrl::OnChar(unsigned code, unsigned repeat, unsigned flags)
{
    auto character = static_cast<wchar_t>(code);
    if (!m_bEditing || !GetIsInsertable(character))
        return KXControlWnd::OnChar(code, repeat, flags);

    const KXWndDeleteProbe probe(this);
    if (repeat && KXStringGlobals::IsAlpha(character))
    {
        if (!ChooseDiacriticVersion(character) || !probe.Survived())
            return;
        // The letter that was typed lies before the completion that it brought up.
        if (m_nAutoCompleteToken >= 0)
            m_Selection.Delete(1);
        if (probe.Survived())
            m_Selection.Delete(-1);
        if (!probe.Survived())
            return;
    }
    InsertTyped(KXString(&character, 1), /*keepSelected=*/false, EDIT_DATA_DISPLAY);
}

void KXEditCtrl::InsertPasted(const KXString& text, KXEditDataModes mode, bool ownCopy)
{
    if (ownCopy)
        return KXEditCtrlData::InsertPasted(text, mode, ownCopy);
    InsertTyped(text, /*keepSelected=*/false, mode);
}

bool KXEditCtrl::InsertTyped(const KXString& text, bool keepSelected, KXEditDataModes mode)
{
    // What changed before is no typing; what the user brings in is, also where it types over the same text, and
    // whoever hears of the change may ask for the text before the insertion returns. Only a given text needs to know.
    if (m_bShowsGiven)
    {
        TrackTyping();
        m_Selection.Validate();
        const int over =
            m_Selection.GetIsRangeSelected() ? GetText(/*selectedOnly=*/true, EDIT_DATA_DISPLAY).GetLength() : 0;
        m_Typing = TypedText{m_strTracked, m_aryTyped, over};
    }
    const KXWndDeleteProbe probe(this);
    const bool inserted = InsertString(text, keepSelected, mode);
    if (!probe.Survived())
        return false;
    if (inserted && m_Typing)
        TrackTyping();
    m_Typing.reset();
    return inserted;
}

bool KXEditCtrl::ChooseDiacriticVersion(wchar_t& character)
{
    IStringHelper* strings = GetStringHelper();
    const KXString variants = strings ? KXString(strings->GetAccentedVariants(character)) : KXString();
    if (variants.IsEmpty())
        return false;

    KXMenuManager manager;
    IKXMenu* menu = manager.CreateMenu(this);
    for (int index = 0; index < variants.GetLength(); ++index)
        menu->Add(kFirstVariantId + index, KXFormatString(L"<font size=\"175%%\">%s</font>", variants.Mid(index, 1)));

    const int chosen = TrackMenu(manager, m_rcCaret.TopLeft() + GetClientToScreenOffset()).m_nID - kFirstVariantId;
    if (chosen < 0 || chosen >= variants.GetLength())
        return false;
    character = variants[chosen];
    return true;
}

bool KXEditCtrl::GetWantsSpecialKey(int key)
{
    switch (key)
    {
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown:
        return true;
    case kKeyReturn:
        if (m_bMultiLine || m_bReturnFiresEvent || m_bWantsReturn)
            return true;
        break;
    case kKeyTab:
        if (m_bKeepTabs || (m_nAutoCompleteToken >= 0 && m_Selection.m_Caret < m_Selection.m_Anchor) ||
            GetSuggestionsShowing(/*requireSelection=*/true))
            return true;
        break;
    case kKeyEscape:
        if (m_bEditing)
            return true;
        break;
    }
    return m_pSuggestion && m_pSuggestion->GetWantsSpecialKey(key);
}

void KXEditCtrl::OnSetFocus(const KXWndPtr&)
{
    const KXWndDeleteProbe probe(this);
    if (!m_bEditing)
        StartEditing(nullptr, EDIT_SELECT_BY_OPTION);
    if (!probe.Survived())
        return;
    Redraw();
    ShowSuggestions();
}

bool KXEditCtrl::GetKeepsEditingFor(const KXWndPtr& next)
{
    return m_bInMenu || m_bDropDownShowing || KXWndTools::IsWindowChild(next, this, /*stopAtPopup=*/false) ||
           KXSuggestion::s_GetProcessingResult() || (m_pSuggestion && m_pSuggestion->GetHasFocus());
}

void KXEditCtrl::OnKillFocus(const KXWndPtr& next)
{
    if (m_pSuggestion)
        m_pSuggestion->CheckForHide();
    if (GetKeepsEditingFor(next))
        return;

    const KXWndDeleteProbe probe(this);
    FinishEditing(/*update=*/true);
    if (!probe.Survived())
        return;
    Redraw();
    FireEvent(EVENT_FOCUS_LOST);
}
