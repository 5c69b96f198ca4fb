/*
 * Combines an edit control with a controller that holds the choices and the chosen values and
 * shows the drop-down. The text therefore lives twice, in the edit and in the controller, and
 * LoadTextFromController and OnChange copy it in opposite directions under one shared flag.
 * Opening the drop-down is a single long call: RunDropDown takes the focus, lets the controller
 * show the list, takes over the result and settles the focus, and then the closing is announced.
 * Events fired on the way can delete the box, so probes guard the steps.
 */
#include "ui/edit/KXComboBox.h"

#include "core/services/Services.h"
#include "ui/controls/KXButton.h"
#include "ui/edit/KXComboBoxListController.h"
#include "ui/edit/suggestion/KXSuggestion.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXSkinningHelpers.h"

#include <algorithm>

namespace
{
constexpr wchar_t kSeparator[] = L";";
constexpr int kIdealCharacters = 4;
constexpr double kReopenDelayMs = 100;
} // namespace

KXTypedWndPtr<KXComboBox> KXCompositeWnd::AddCombobox(bool listOnly)
{
    auto* combo = new KXComboBox;
    combo->Create(this, listOnly, true);
    return AddControl(combo, /*owned=*/true);
}

// The box starts with its own single-choice controller. SetController can replace it, even by
// none, which is why its users test the pointer.
KXComboBox::KXComboBox() : m_pController(new KXComboBoxListController(this, /*multiSelect=*/false))
{
    m_nIdealWidth = kIdealCharacters;
}

KXComboBox::~KXComboBox()
{
    // Deleting the controller closes its drop-down, and the focus that this moves must not come back here.
    m_nWindowState = EWindowStates::Terminated;
    m_pController.Delete();
}

// List-only makes the edit read-only and turns suggestions off, as there is no typing to complete.
// The settings are made before the window is created.
bool KXComboBox::Create(const KXWndPtr& parent, bool listOnly, bool, KXRect)
{
    m_bListOnly = listOnly;
    m_nFrameStyle = EFrameStyles::ComboBox;
    m_nReadOnlyMode = listOnly ? EDIT_READ_ONLY : EDIT_EDITABLE;
    m_bSelectAllOnStart = true;
    m_bSuggestions = !listOnly;
    return KXControlWnd::Create(parent);
}

void KXComboBox::OnTerminate()
{
    // The drop-down is closed while the box still has its window.
    if (m_pController)
        m_pController->Hide();
    KXEditCtrl::OnTerminate();
}

bool KXComboBox::SetController(KXComboBoxController* controller, bool owned)
{
    m_pController.Assign(controller, owned);
    return true;
}

KXStringArray KXComboBox::Ask(void (KXComboBoxController::*query)(KXStringArray&))
{
    KXStringArray answer;
    if (m_pController)
        (m_pController.Get()->*query)(answer);
    return answer;
}

// Reads the controller's values and not the edit. The overload with selectedOnly and
// EDIT_DATA_DISPLAY reads the edit's text, so the arguments decide which of the two copies is
// meant.
KXString KXComboBox::GetText()
{
    return Ask(&KXComboBoxController::GetText).GetList(kSeparator);
}

void KXComboBox::SetText(const KXString& text, const KXStringArray* choices, const KXStringArray* itemData)
{
    if (!m_pController)
        return;
    // They were found among the old choices.
    if (choices)
        HideSuggestions();

    KXStringArray values;
    // Splits what GetText joins: "a;b" is handed over as the two values a and b.
    values.InitFromList(text, kSeparator);
    m_pController->SetText(&values, choices, itemData);
}

void KXComboBox::LoadTextFromController()
{
    // Setting the edit's text can fire OnChange, which would write the same text back to the
    // controller. The flag stops that, and a nested call only redraws.
    if (!std::exchange(m_bSynchronizing, true))
    {
        const KXWndDeleteProbe probe(this);
        SetText(GetText(), EDIT_FIRE_IF_CHANGED, EDIT_DATA_DISPLAY);
        if (probe.GetDeleted())
            return;
        m_bSynchronizing = false;
    }
    Redraw();
}

void KXComboBox::OnChange()
{
    if (!std::exchange(m_bSynchronizing, true))
    {
        // With two null pointers this is the overload that writes to the controller. If the
        // controller answers with LoadTextFromController, the flag keeps the edit's text as typed.
        SetText(GetText(/*selectedOnly=*/false, EDIT_DATA_DISPLAY), nullptr, nullptr);
        m_bSynchronizing = false;
    }
    KXEditCtrl::OnChange();
}

void KXComboBox::AddChoice(const KXString& text, const KXString& itemData)
{
    if (m_pController)
        m_pController->AddChoice(text, itemData);
}

void KXComboBox::AddChoice(const KXString& text, int itemData)
{
    // Stored as text, in the same form that SetTextByItemDataInt looks for later.
    AddChoice(text, KXIntString(itemData));
}

int KXComboBox::GetNumberChoices()
{
    return Ask(&KXComboBoxController::GetChoices).GetCount();
}

// Looks up the first value by its text, so two choices with the same text cannot be told apart,
// and further values are ignored.
int KXComboBox::GetIndex()
{
    const KXStringArray values = Ask(&KXComboBoxController::GetText);
    return Ask(&KXComboBoxController::GetChoices).FindString(values.IsEmpty() ? KXString() : values[0]);
}

KXString KXComboBox::GetItemData()
{
    const KXStringArray data = Ask(&KXComboBoxController::GetItemData);
    const int index = GetIndex();
    // The data runs parallel to the choices. The index check also covers a text that is not among
    // them.
    return data.GetIsValidIndex(index) ? data[index] : KXString();
}

bool KXComboBox::SetTextByIndex(int index)
{
    const KXStringArray choices = Ask(&KXComboBoxController::GetChoices);
    const bool found = choices.GetIsValidIndex(index);
    // An index out of range clears the text and gives false.
    SetText(found ? choices[index] : KXString(), nullptr, nullptr);
    return found;
}

// Data without a choice is skipped and the rest is still set: for {"1", "9"} with only "1" known,
// one value is set and the result is false. An empty list clears the values and gives true.
bool KXComboBox::SetTextByItemData(const KXStringArray& data)
{
    if (!m_pController)
        return false;

    const KXStringArray choices = Ask(&KXComboBoxController::GetChoices);
    const KXStringArray choiceData = Ask(&KXComboBoxController::GetItemData);
    KXStringArray values;
    for (const KXString& datum : data)
    {
        if (const int index = choiceData.Find(datum); choices.GetIsValidIndex(index))
            values.Add(choices[index]);
    }
    m_pController->SetText(&values, nullptr, nullptr);
    return values.GetCount() == data.GetCount();
}

bool KXComboBox::SetTextByItemData(const KXString& data)
{
    return SetTextByItemData(KXStringArray{data});
}

bool KXComboBox::SetTextByItemDataInt(int data)
{
    return SetTextByItemData(KXIntString(data));
}

bool KXComboBox::GetAutoCompleteTokenChoices(KXStringArray& choices)
{
    choices = Ask(&KXComboBoxController::GetChoices);
    return true;
}

bool KXComboBox::ShowDropDown(bool show, int key)
{
    if (show == m_bDropDownShowing)
        return false;
    if (show)
        return RunDropDown(key) && AnnounceDropDownClosed();

    // m_bDropDownShowing is not cleared here. RunDropDown, which is still waiting in the
    // controller's Show, does that when Show returns.
    if (m_pController)
        m_pController->Hide();
    Redraw();
    return true;
}

// False when the box must not be touched again.
bool KXComboBox::RunDropDown(int key)
{
    const KXWndDeleteProbe probe(this);
    const KXString textBefore = GetText();
    SetFocus();
    if (!probe.Survived())
        return false;
    HideSuggestions();
    m_bDropDownShowing = true;
    Redraw();
    FireEvent(EVENT_DROPDOWN_OPENING);
    if (!probe.Survived())
        return false;

    // A local variable, so it can be read even after the box has gone.
    bool ended = false;
    if (m_pController)
        m_pController->Show(key, GetWindowRect(), &ended, /*keepWhileHovered=*/true);
    // Once Show has returned the drop-down counts as closed, so a controller must not return from
    // it earlier.
    if (ended || !probe.Survived())
        return false;

    LoadTextFromController();
    if (probe.Survived() && GetText() != textBefore)
    {
        FireEvent(EVENT_DROPDOWN_CHANGED_TEXT);
        // The picked text is no search of the user's.
        if (probe.Survived())
            HideSuggestions();
    }
    if (!probe.Survived())
        return false;

    m_bDropDownShowing = false;
    // Starts the delay in which ProcessDropButton does not open the list again.
    m_timerClosed.Reset();
    Redraw();
    SettleFocusAfterDropDown();
    return probe.Survived();
}

// The loss of the focus was ignored while the drop-down was open.
void KXComboBox::SettleFocusAfterDropDown()
{
    const KXWndPtr focus = GetFocus(/*onlyIfActive=*/true);
    if (!focus)
        SetFocus();
    else if (!GetHasFocus(/*includePopup=*/true))
        OnKillFocus(focus);
}

// The closed event comes before the commit. A list-only box commits on every closing except by
// Tab, even if the text is the same as before; an editable box goes back to editing instead.
bool KXComboBox::AnnounceDropDownClosed()
{
    const KXWndDeleteProbe probe(this);
    if (!m_bListOnly)
    {
        End();
        StartEditing(nullptr, EDIT_SELECT_KEEP);
    }
    if (probe.Survived())
        FireEvent(EVENT_DROPDOWN_CLOSED);
    if (!probe.Survived())
        return false;

    // Whether Tab is still down is not asked of the keyboard, which tells here only of modifiers and mouse buttons: the
    // drop-down tells whether Tab closed it.
    if (m_bListOnly && !(m_pController && m_pController->GetClosedByTab()))
        FireEvent(EVENT_EDIT_COMMIT);
    return probe.Survived();
}

bool KXComboBox::ProcessDropButton()
{
    if (m_bDropDownShowing)
        ShowDropDown(false);
    else if (!m_bPressedWhileOpen && m_timerClosed.GetElapsedMS() >= kReopenDelayMs)
        ShowDropDown(true);
    return true;
}

void KXComboBox::OnLButtonDown(KXPoint point)
{
    // Noted before the base class handles the press, because the list may be closed by the time
    // the button is processed.
    m_bPressedWhileOpen = m_bDropDownShowing;
    KXEditCtrl::OnLButtonDown(point);
}

bool KXComboBox::ProcessLButtonDown(KXPoint point, KXEditCtrlPosition& position)
{
    return m_bListOnly ? ProcessDropButton() : KXEditCtrl::ProcessLButtonDown(point, position);
}

bool KXComboBox::ProcessKeyDown(int key, bool command, bool shift)
{
    const KXWndDeleteProbe probe(this);
    // Suggestions get the key first. If the key was used or the box has gone, nothing below may
    // run.
    if ((m_pSuggestion && m_pSuggestion->ProcessKeystroke(key)) || !probe.Survived())
        return true;

    if (key == kKeyDown || (m_bListOnly && (key == kKeyReturn || key == kKeyRight)))
        ShowDropDown(true);
    else if (m_bListOnly && key >= kKeyA && key <= kKeyZ) // by their codes: A, S, D, F, H, G and Z
        ShowDropDown(true, key);
    else
        return KXEditCtrl::ProcessKeyDown(key, command, shift);
    return true;
}

void KXComboBox::OnMouseWheel(short delta, KXPoint)
{
    if (m_bListOnly)
        SetTextByIndex(std::max(std::min(GetIndex() + (delta < 0 ? 1 : -1), GetNumberChoices() - 1), 0));
    else if (!m_bDropDownShowing)
        ShowDropDown(true);
    else if (m_pController)
        m_pController->MouseWheel(delta);
}

void KXComboBox::ShowMenu(KXPoint screenPoint)
{
    if (!m_bListOnly)
        KXEditCtrl::ShowMenu(screenPoint);
}

bool KXComboBox::GetWantsSpecialKey(int key)
{
    return (key == kKeyReturn && m_bDropDownShowing) || KXEditCtrl::GetWantsSpecialKey(key);
}

bool KXComboBox::GetHasFocus(bool includePopup) const
{
    // A focus inside the controller's drop-down counts as the box's own when includePopup is set.
    return (includePopup && m_pController && m_pController->GetHasFocus()) ||
           GetHasFocus(includePopup, /*onlyIfActive=*/true);
}

KXSize KXComboBox::GetIdealSize(KXWndIdealSizeInfo* info)
{
    // Editing in place is measured like a plain edit; otherwise the controller decides the size.
    if (info && (info->m_nRequest & KXWndIdealSizeInfo::REQUEST_IN_PLACE_EDIT))
        return KXEditCtrl::GetIdealSize(info);
    return m_pController ? m_pController->GetIdealSize(info) : KXSize(-1, -1);
}

KXSize KXComboBox::GetIdealSizeNoText()
{
    // The margins come from the skin, so without one the size is zero.
    if (!GetKXSkinning())
        return {};
    const KXRect margins = KXSkinningHelpers::GetComboboxInternalMargins();
    return {margins.left + margins.right, KXEditCtrl::GetIdealSize(nullptr).cy};
}

bool KXComboBox::GetIsHot(KXPoint mouse) const
{
    return GetClientRect().Contains(mouse) || GetHasFocus(/*includePopup=*/true);
}

void KXComboBox::UpdateDrawState(KXPoint mouse)
{
    if (m_pDropButton)
    {
        m_pDropButton->EnableWindow(IsWindowEnabled(/*includeParents=*/false));
        // The button is kept down for as long as the list is open, wherever the mouse is.
        m_pDropButton->SetForceDown(m_bDropDownShowing);
        m_pDropButton->SetForceOver(GetIsHot(mouse));
    }
    KXEditCtrl::UpdateDrawState(mouse);
}

bool KXComboBox::RenderBackground(CGDIBuffer* buffer, KXRect rect, KXPoint mouse, bool& drawText)
{
    const bool formatted = m_bListOnly && m_pController && m_pController->GetSupportTextFormatting();
    KXSkinningHelpers::DrawComboBox(buffer, rect, m_bListOnly ? GetText(false, EDIT_DATA_DISPLAY) : KXString(),
                                    /*comboBack=*/true, IsWindowEnabled(/*includeParents=*/false),
                                    /*pressed=*/m_bDropDownShowing, GetIsHot(mouse), /*arrow=*/false,
                                    /*noEllipsis=*/formatted, /*special=*/false);
    if (m_bListOnly)
        drawText = false;
    return true;
}
