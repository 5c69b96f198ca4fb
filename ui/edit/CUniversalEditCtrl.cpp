/*
 * Hosts one control in a child window over a cell, moves text in and out of it and reports to an
 * owner. The editor mode decides which member is the hosted control, and nearly every method goes
 * through that choice. Creation comes first, then SetText and Show; from there on key messages and
 * control events end in Notify, the single way to the owner. The owner may destroy the editor
 * during such a call, so a handler sets its state before it notifies and touches nothing
 * afterwards.
 */
#include "ui/edit/CUniversalEditCtrl.h"

#include "core/services/IKXSkinning.h"
#include "core/services/Services.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/edit/KXComboBox.h"
#include "ui/edit/KXComboBoxListController.h"
#include "ui/report/KXListEditWnd.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXWndTools.h"
#include "ui/window/mac/KXMsg.h"

#include <algorithm>

namespace
{
constexpr wchar_t kWindowClass[] = L"Orvane Universal Edit Class";
constexpr wchar_t kSeparator[] = L";";
constexpr int kIdealCharacters = 12;
constexpr int kMultiLineMinimumLines = 6;

uint32_t ResolveColor(uint32_t color, const wchar_t* name)
{
    IKXSkinning* skinning = GetKXSkinning();
    // With no skinning service the colour passes through unchanged, even when it is kDefaultColor
    // itself.
    return skinning && color >= kDefaultColor - 1 ? skinning->GetColor(L"Frame::Edit", name, kDefaultColor) : color;
}
} // namespace

// The name of the back colour depends on the parameter and not on m_bReadOnly: members are
// initialised in the order of their declaration, and the colours come first.
CUniversalEditCtrl::CUniversalEditCtrl(unsigned textColor, unsigned backColor, bool readOnly, bool wantsReturn)
    : m_nTextColor(ResolveColor(textColor, L"TextColor")),
      m_nBackColor(ResolveColor(backColor, readOnly ? L"DisabledBackColor" : L"BackColor")),
      m_bReadOnly(readOnly),
      m_bWantsReturn(wantsReturn)
{}

CUniversalEditCtrl::~CUniversalEditCtrl()
{
    // Done here and not left to the base class, because virtual calls made on the way still reach
    // this class's overrides and its members are still alive.
    CUniversalEditCtrl::DestroyWindow();
}

bool CUniversalEditCtrl::CreateContainer(const KXWndPtr& parent)
{
    // Without WS_VISIBLE the window stays hidden until Show has placed it.
    return CreateEx(WS_EX_NOACTIVATE, kWindowClass, L"", WS_CHILD | WS_CLIPCHILDREN, {}, parent);
}

bool CUniversalEditCtrl::CreateEditControl(KXWndPtr parent, bool multiLine, KXEditCtrl* existing, bool password,
                                           bool textFilter)
{
    // An existing control gets its mode from multiLine too, so the caller has to pass what fits
    // it: the mode rules the keys, the selection after SetText and the least height.
    m_nMode = multiLine ? EEditorModes::MultiLine : EEditorModes::SingleLine;
    if (!CreateContainer(parent))
        return false;

    if (existing)
    {
        existing->SetParent(this);
        m_wndEdit = AddControl(existing, /*owned=*/false);
    }
    else
    {
        m_wndEdit = AddEdit({});
        m_wndEdit->m_bMultiLine = multiLine;
        m_wndEdit->m_nReadOnlyMode = m_bReadOnly ? EDIT_READ_ONLY : EDIT_EDITABLE;
        m_wndEdit->m_bWantsReturn = m_bWantsReturn;
        m_wndEdit->m_nIdealWidth = kIdealCharacters;
        m_wndEdit->m_bPassword = password;
        m_wndEdit->m_bTextFilter = textFilter;
    }

    // The handlers are virtual, so these member pointers call a derived class's override where
    // there is one.
    m_wndEdit->AddCallbackControlEvent(this, EVENT_EDIT_COMMIT, &CUniversalEditCtrl::OnSave);
    m_wndEdit->AddCallbackControlEvent(this, EVENT_EDIT_CANCEL, &CUniversalEditCtrl::OnCancel);
    m_wndEdit->AddCallbackControlEvent(this, EVENT_FOCUS_LOST, &CUniversalEditCtrl::OnEditControlKillFocus);
    m_wndEdit->AddCallbackControlEvent(this, EVENT_TEXT_CHANGED, &CUniversalEditCtrl::OnEditControlChange);
    m_bCreated = true;
    return true;
}

void CUniversalEditCtrl::OnTerminate()
{
    const KXWndDeleteProbe probe(this);
    // The focus goes to the parent while this window still exists. That can run handlers which
    // delete the editor, hence the probe.
    if (const KXWndPtr parent = GetParent(); parent && GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/true))
        parent->SetFocus();
    if (!probe.GetDeleted())
        KXControlsWnd::OnTerminate();
}

bool CUniversalEditCtrl::Show(KXRect rect, bool growToIdeal, bool focus)
{
    if (growToIdeal)
    {
        // Grows only to the right and downwards: a cell from 10 to 60 with an ideal width of 80
        // ends at 90, and one that is 100 wide already stays so.
        const KXSize ideal = GetIdealSize(nullptr);
        rect.right = std::max(rect.right, rect.left + ideal.cx);
        rect.bottom = std::max(rect.bottom, rect.top + ideal.cy);
    }

    const KXWndDeleteProbe probe(this);
    SetWindowPos(rect, 0);
    // Every step here can run handlers that delete the editor, so the probe is asked before the
    // next one.
    if (probe.Survived())
        ShowWindow(true);
    if (focus && probe.Survived())
        SetFocus();
    if (focus && probe.Survived() && m_bOpenDropDownOnShow && m_wndCombo)
        m_wndCombo->ShowDropDown(true);
    return true;
}

void CUniversalEditCtrl::SetFocus()
{
    const KXWndDeleteProbe probe(this);
    // The container takes the focus first, and OnSetFocus hands it on to the hosted control. The
    // flag spans the call so that this hop is not reported to the owner.
    m_bFocusing = true;
    KXControlsWnd::SetFocus();
    if (!probe.GetDeleted())
        m_bFocusing = false;
}

void CUniversalEditCtrl::OnSetFocus(const KXWndPtr&)
{
    if (const KXWndPtr control = GetHostedControl(); control && m_nMode != EEditorModes::Check)
        control->SetFocus();
}

bool CUniversalEditCtrl::GetIsComboMode() const
{
    using enum EEditorModes;
    return m_nMode == Combo || m_nMode == ComboKeepingArrows || m_nMode == SecondCombo || m_nMode == ThirdCombo;
}

KXWndPtr CUniversalEditCtrl::GetHostedControl() const
{
    if (GetIsEditMode())
        return m_wndEdit;
    if (GetIsComboMode())
        return m_wndCombo;
    if (m_nMode == EEditorModes::ListEdit)
        return m_wndListEdit;
    return m_wndCheck;
}

KXString CUniversalEditCtrl::GetText()
{
    KXStringArray values;
    GetText(values);
    return values.GetList(kSeparator);
}

// Only a choice controller can give several values. The other controls give exactly one, which may
// be empty text, and a check box gives "1" or "0". Without a control or controller the list stays
// empty, and the result is true all the same.
bool CUniversalEditCtrl::GetText(KXStringArray& values)
{
    values.RemoveAll();
    if (!GetHostedControl())
        return true;

    if (GetIsEditMode())
        values.Add(m_wndEdit->GetWindowText());
    else if (m_nMode == EEditorModes::ListEdit)
        values.Add(m_wndListEdit->GetText());
    else if (m_nMode == EEditorModes::Check)
        values.Add(m_wndCheck->GetCheck() ? L"1" : L"0");
    else if (m_pChoiceController)
        m_pChoiceController->GetText(values);
    return true;
}

bool CUniversalEditCtrl::SetText(const KXString& text, KXStringArray* choices)
{
    // The text is not split here: "a;b" becomes one value. Empty text becomes an empty list and
    // not a list with one empty value.
    return SetText(text.IsEmpty() ? KXStringArray() : KXStringArray{text}, choices);
}

bool CUniversalEditCtrl::SetText(const KXStringArray& values, KXStringArray* choices)
{
    const KXWndPtr control = GetHostedControl();
    if (!control)
        return true;

    const KXString text = values.GetList(kSeparator);
    if (GetIsEditMode())
    {
        m_wndEdit->SetText(text, EDIT_FIRE_NEVER, EDIT_DATA_DISPLAY);
        if (control && m_nMode == EEditorModes::SingleLine)
            m_wndEdit->SelectAll();
    }
    else if (m_nMode == EEditorModes::ListEdit)
    {
        m_wndListEdit->SetText(text, choices);
    }
    else if (m_nMode == EEditorModes::Check)
    {
        // Matches GetText, whose "1" and "0" come back here as checked and unchecked.
        m_wndCheck->SetCheck(text.GetInt() != 0);
    }
    else if (m_pChoiceController)
    {
        m_pChoiceController->SetText(&values, choices, nullptr);
        if (control)
            m_wndCombo->SelectAll();
    }
    return true;
}

KXSize CUniversalEditCtrl::GetIdealSize(KXWndIdealSizeInfo* info)
{
    const KXWndPtr control = GetHostedControl();
    if (!control)
        return {-1, -1};

    KXSize size = control->GetIdealSize(info);
    if (m_nMode == EEditorModes::MultiLine)
        size.cy = std::max(size.cy, GetTextHeight(kMultiLineMinimumLines));
    return size;
}

void CUniversalEditCtrl::OnLayout(CLayoutHelper& layout)
{
    const KXRect rect = layout.GetRemainingRect();
    // m_bCreated is set at the end of CreateEditControl, so a derived class that supplies its own
    // control has to set it as well or nothing is laid out. An unchanged rectangle is skipped.
    if (rect.IsEmpty() || !m_bCreated || rect == m_rcLastLayout)
        return;
    m_rcLastLayout = rect;
    LayoutControlRemaining(GetHostedControl(), layout);
    BringToForeground(/*activate=*/false);
}

bool CUniversalEditCtrl::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    DrawTransparentBack(buffer, rect, /*fallback=*/true);
    DrawSkinItems(buffer, rect, mouse);
    return true;
}

bool CUniversalEditCtrl::PreTranslateMessage(KXMsg* message)
{
    int character = 0, key = 0;
    if (!message || message->GetMessage() != WM_KEYDOWN ||
        !KXWndTools::GetMessageKey(message, character, key, /*keyUpToo=*/true, true))
        return KXControlsWnd::PreTranslateMessage(message);

    if (key == kKeyTab)
        return ProcessTab(message);
    if (!GetIsOwnersKey(key))
        return KXControlsWnd::PreTranslateMessage(message);
    // The key counts as used whatever the owner answers, and the editor may be gone after this
    // call.
    Notify(UNIVERSAL_EDIT_NAVIGATE, key);
    return true;
}

// Chooses the keys that move between cells instead of within the text. A multi-line editor keeps
// them all, and Home and End need Command.
bool CUniversalEditCtrl::GetIsOwnersKey(int key) const
{
    switch (key)
    {
    case kKeyHome:
    case kKeyEnd:
        return m_nMode != EEditorModes::MultiLine && KXKeyboard::GetKeyPressed(kKeyCommand);
    case kKeyPageUp:
    case kKeyPageDown:
        return m_nMode != EEditorModes::MultiLine;
    case kKeyUp:
    case kKeyDown:
        if (!GetIsComboMode())
            return m_nMode == EEditorModes::SingleLine;
        // A combo box gives up the arrows only while it has no use for them: with its list closed,
        // no suggestions and no Shift, Down goes to the owner; with the list open it stays in the
        // box.
        return m_nMode != EEditorModes::ComboKeepingArrows &&
               !(m_wndCombo && (m_wndCombo->GetDropDownShowing() || KXKeyboard::GetKeyPressed(kKeyShift) ||
                                m_wndCombo->GetSuggestionsShowing(/*requireSelection=*/false)));
    default:
        return false;
    }
}

bool CUniversalEditCtrl::ProcessTab(KXMsg* message)
{
    // The base class tries first, and the owner is asked only if it did not use the key. A focused
    // window that wants Tab for itself makes the answer false without a word to the owner.
    const bool handled = KXControlsWnd::PreTranslateMessage(message);
    if (const KXWndPtr focus = GetFocus(/*onlyIfActive=*/true); focus && focus->GetWantsSpecialKey(kKeyTab))
        return false;
    return handled || Notify(UNIVERSAL_EDIT_NAVIGATE, kKeyTab);
}

void CUniversalEditCtrl::OnSave()
{
    // Stored before the call, because the owner may read it in there and destroy the editor. With
    // Command held the owner gets the Return key to act on instead of the end notice, but the
    // result is Saved in both cases.
    m_nEndResult = EEndResults::Saved;
    if (KXKeyboard::GetKeyPressed(kKeyCommand))
        Notify(UNIVERSAL_EDIT_NAVIGATE, kKeyReturn);
    else
        Notify(UNIVERSAL_EDIT_END);
}

void CUniversalEditCtrl::OnCancel()
{
    m_nEndResult = EEndResults::Cancelled;
    Notify(UNIVERSAL_EDIT_END);
}

void CUniversalEditCtrl::OnEditControlChange()
{
    if (GetIsTextMode())
        Notify(UNIVERSAL_EDIT_CHANGED);
}

void CUniversalEditCtrl::OnEditControlKillFocus()
{
    // A focus that only moved to another window inside the editor is no loss.
    if (GetIsTextMode() && !m_bFocusing && !GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/false))
        Notify(UNIVERSAL_EDIT_FOCUS_LOST);
}

void CUniversalEditCtrl::OnControlLostFocus()
{
    if (!m_bFocusing && !KXWndTools::IsWindowChild(GetFocus(/*onlyIfActive=*/true), this, /*stopAtPopup=*/false))
        Notify(UNIVERSAL_EDIT_FOCUS_LOST);
}

// Gives false without a target, and also while this window or a parent is not initialised, so
// changes made during creation are not reported. The target is not owned: it has to outlive the
// editor or be reset.
bool CUniversalEditCtrl::Notify(UNIVERSAL_EDIT_NOTIFICATIONS code, long long value)
{
    return m_pNotify && GetWindowInitialized(/*includeParents=*/true) &&
           m_pNotify->UniversalEdit_Notify(this, code, value);
}
