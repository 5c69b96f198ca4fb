/*
 * Runs the drop-down list of a combo box: it fills a one-column list from the stored values and
 * choices, lets the user pick or check rows, and reads the result back into the values. The list
 * is created for each drop-down and dropped afterwards, while the values and choices stay in the
 * controller. Keys and clicks that finish a choice end in Hide, and Escape first turns saving off.
 * SetText tells the combo box of new values, whereas PopupMenuChild_Save only stores them.
 */
#include "ui/edit/KXComboBoxListController.h"

#include "ui/controls/menu/KXMenuManager.h"
#include "ui/edit/KXComboBox.h"
#include "ui/report/KXListReportCtrl.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXWndTools.h"

#include <algorithm>

namespace
{
// None of these is scaled.
constexpr int kDefaultScrollbarWidth = 16;
constexpr int kListPadding = 16;
constexpr int kMaximumListHeight = 400;
// As a multiple of the width of the combo box: a box 100 wide allows a list 300 wide.
constexpr int kMaximumComboWidths = 3;
} // namespace

// Closing the drop-down deletes the list, so nothing follows a call of Hide.
class KXComboBoxList final : public KXListReportCtrl
{
public:
    explicit KXComboBoxList(KXComboBoxListController& controller) : m_Controller(controller) {}

    KXReportCtrlItem* AddRow(const KXString& text) { return InsertItem(GetRowCount(), text); }

    bool GetSelectFirstItemOnFocusIfNoneSelected() override { return false; }
    bool ProcessKeystroke(int key, bool isCharacter) override;
    bool ProcessClick(KXReportCtrlItem* item, KXPoint point) override;
    void UpdateDrawState(KXPoint mouse) override;

private:
    KXComboBoxListController& m_Controller;
};

bool KXComboBoxList::ProcessKeystroke(int key, bool isCharacter)
{
    // Only key presses can close the list; characters go straight to the base class.
    if (isCharacter)
        return KXListReportCtrl::ProcessKeystroke(key, isCharacter);

    switch (key)
    {
    case kKeyTab:
        // It arrives when the drop-down has closed, and moves the focus on from the combo box.
        KXKeyboard::SimulateKeyPress(kKeyTab, GetHost(/*includeSelf=*/true).GetHwnd());
        // Set before the Hide below, which deletes the list and with it the way to the controller.
        // It stays readable until the next Show clears it.
        m_Controller.m_bClosedByTab = true;
        break;
    case kKeyEscape:
        m_Controller.SetSaveOnClose(false);
        break;
    case kKeyReturn:
    case kKeyLeft:
        break;
    // Toggles the row and keeps the list open, unlike the keys that leave the switch. Without
    // exactly one selected row nothing changes, but the key still counts as handled.
    case kKeyRight:
        if (KXReportCtrlItem* row = GetFirstSelectedItem(/*onlyIfSingle=*/true))
            Check(row, row->GetCheckState() == ITEM_CHECKED ? ITEM_UNCHECKED : ITEM_CHECKED);
        return true;
    default:
        return KXListReportCtrl::ProcessKeystroke(key, isCharacter);
    }
    m_Controller.Hide();
    return true;
}

bool KXComboBoxList::ProcessClick(KXReportCtrlItem* item, KXPoint point)
{
    // The click may delete this list, so m_Controller can be read only once the probe has shown
    // that the list survived. The result is a local, and can be returned even after Hide.
    const KXWndDeleteProbe probe(this);
    const bool result = KXListReportCtrl::ProcessClick(item, point);
    // With check boxes the list stays open for further rows, and a click that hits no row closes
    // nothing.
    if (probe.Survived() && item && !m_Controller.m_bMultiSelect)
        m_Controller.Hide();
    return result;
}

void KXComboBoxList::UpdateDrawState(KXPoint mouse)
{
    SetHorizontalScrollbarMode(SCROLLBAR_NEVER);
    SetBorder(true);
    KXListReportCtrl::UpdateDrawState(mouse);
}

bool KXComboBoxPopupMenuController::Show(int key, KXRect comboRect, bool* ended, bool keepWhileHovered)
{
    // Otherwise a Tab that closed an earlier drop-down would be reported for this one too.
    m_bClosedByTab = false;
    return KXMenuPopupWindow::Show(m_pOwner, key, comboRect, KXMenuManager::kNoGracePeriod, ended, keepWhileHovered);
}

bool KXComboBoxPopupMenuController::GetHasFocus()
{
    return m_wndChild.IsWindow() &&
           KXWndTools::IsWindowChild(KXWnd::GetFocus(/*onlyIfActive=*/true), m_wndChild, /*stopAtPopup=*/false);
}

KXComboBoxListController::KXComboBoxListController(KXComboBox* owner, bool multiSelect)
    : KXComboBoxPopupMenuController(owner), m_bMultiSelect(multiSelect)
{}

KXComboBoxListController::~KXComboBoxListController() = default;

void KXComboBoxListController::GetChoices(KXStringArray& choices)
{
    choices.RemoveAll();
    for (const KXComboBoxListChoice& choice : m_aryChoices)
        choices.Add(choice.m_strText);
}

void KXComboBoxListController::GetItemData(KXStringArray& data)
{
    data.RemoveAll();
    for (const KXComboBoxListChoice& choice : m_aryChoices)
        data.Add(choice.m_strItemData);
}

bool KXComboBoxListController::SetText(const KXStringArray* values, const KXStringArray* choices,
                                       const KXStringArray* itemData)
{
    // New choices replace the old ones together with their item data, so item data given without
    // choices is ignored. Three choices with two data leave the third with an empty string.
    if (choices)
    {
        m_aryChoices.clear();
        for (int index = 0; index < choices->GetCount(); ++index)
            AddChoice((*choices)[index],
                      itemData && itemData->GetIsValidIndex(index) ? (*itemData)[index] : KXString());
    }
    // Comes after the choices, so that the combo box finds both up to date when it is told to load
    // the text.
    if (values)
    {
        m_aryValues = *values;
        m_pOwner->LoadTextFromController();
    }
    return true;
}

bool KXComboBoxListController::AddChoice(const KXString& text, const KXString& itemData)
{
    m_aryChoices.push_back({text, itemData});
    return true;
}

// The larger of the configured width and the widest choice: 20 characters averaging 6 give 120,
// and a choice measuring 150 raises that to 150. Values that are not among the choices are not
// measured.
int KXComboBoxListController::GetIdealTextWidth() const
{
    const IKXFont* font = m_pOwner->GetMainFont()->Get();
    int width = font ? m_pOwner->m_nIdealWidth * font->GetAverageCharacterWidth() : 0;
    for (const KXComboBoxListChoice& choice : m_aryChoices)
        width = std::max(width, MeasureText(choice.m_strText).cx);
    return width;
}

int KXComboBoxListController::GetScrollbarWidth()
{
    IKXSkinItem* item = KXSkinningHelpers::GetValidItem(L"Scrollbar", L"VerticalBackground");
    return item ? item->GetSize().cx : kDefaultScrollbarWidth;
}

KXSize KXComboBoxListController::GetIdealSize(KXWndIdealSizeInfo* info)
{
    const KXSize frame = m_pOwner->GetIdealSizeNoText();
    // A request for the height needs no measuring of the choices, so the width is left at -1.
    if (info && (info->m_nRequest & KXWndIdealSizeInfo::REQUEST_HEIGHT))
        return {-1, frame.cy};
    return {std::max(GetIdealTextWidth(), frame.cx) + frame.cx, frame.cy};
}

bool KXComboBoxListController::MouseWheel(short delta)
{
    return m_wndList && m_wndList->MouseWheel(delta);
}

KXWndPtr KXComboBoxListController::PopupMenuChild_Create(KXWndPtr parent)
{
    m_wndList.Reset(new KXComboBoxList(*this));
    m_wndList->Create(parent, {});
    m_wndList->AppendDataChangeFlag(REPORT_CHANGE_DATA);
    m_wndList->SetShowHeader(false);
    m_wndList->SetGridLines(false);
    // The ideal height has to include it.
    m_wndList->SetBorder(true);
    m_wndList->InsertColumn(0, L"");
    m_wndList->SetShowCheckboxes(m_bMultiSelect);
    m_wndList->SetAllowInPlaceEdit(false);
    m_wndList->SetCheckOnClick(m_bMultiSelect);
    m_wndList->SetFont(GetDefaultFont(), /*releaseGiven=*/false);

    if (m_bMultiSelect)
        AddCheckedRows();
    else
        AddSelectableRows();
    return m_wndList;
}

bool KXComboBoxListController::GetIsValue(const KXString& text) const
{
    // Case is ignored, so a value "red" matches the choice "Red".
    return m_aryValues.ContainsString(text, /*caseSensitive=*/false);
}

void KXComboBoxListController::AddCheckedRows()
{
    // Values come first and checked, even those that are no choice, or saving would lose them.
    // Values B and X with choices A, B and C give the rows B, X, A, C.
    for (const KXString& value : m_aryValues)
        m_wndList->Check(m_wndList->AddRow(value), ITEM_CHECKED);
    for (const KXComboBoxListChoice& choice : m_aryChoices)
    {
        if (!GetIsValue(choice.m_strText))
            m_wndList->AddRow(choice.m_strText);
    }
}

void KXComboBoxListController::AddSelectableRows()
{
    KXReportCtrlItem* current = nullptr;
    for (const KXComboBoxListChoice& choice : m_aryChoices)
    {
        KXReportCtrlItem* row = m_wndList->AddRow(choice.m_strText);
        if (!current && GetIsValue(choice.m_strText))
            current = row;
    }
    if (current)
        m_wndList->Select(current);
}

KXSize KXComboBoxListController::PopupMenuChild_GetIdealSize()
{
    const int width = GetIdealTextWidth() + GetScrollbarWidth() + kListPadding;
    const int widest = std::max(kMaximumComboWidths * m_pOwner->GetWindowRect().Width(), 0);
    // A text of 120 with a scrollbar of 16 asks for 152, which a box 40 wide cuts to 120.
    return {std::min(width, widest), m_wndList ? std::min(m_wndList->GetIdealSize(nullptr).cy, kMaximumListHeight) : 0};
}

void KXComboBoxListController::PopupMenuChild_UpdateOnFirstShow()
{
    m_wndList->EnsureVisible(m_wndList->GetFirstSelectedItemIndex(), false, /*animate=*/true);
    // A negative value such as kNoKey sends nothing to the list.
    if (m_nCallerValue >= 0)
        KXKeyboard::SimulateKeyPress(m_nCallerValue, m_wndList->GetHost(/*includeSelf=*/true).GetHwnd());
}

void KXComboBoxListController::PopupMenuChild_Save()
{
    if (!m_wndList)
        return;

    if (m_bMultiSelect)
    {
        // Rebuilt in row order, so with nothing checked the values end up empty.
        m_aryValues.RemoveAll();
        for (KXReportCtrlItem* row = m_wndList->GetRootItem(); row; row = row->GetNextSibling())
        {
            if (row->GetCheckState() == ITEM_CHECKED)
                m_aryValues.Add(m_wndList->GetItemText(row, 0));
        }
    }
    else if (const KXReportCtrlItem* row = m_wndList->GetFirstSelectedItem(/*onlyIfSingle=*/true))
    {
        // Without a single selected row this is not reached, and the former values stay, such as a
        // text that matches no choice.
        m_aryValues = KXStringArray{m_wndList->GetItemText(row, 0)};
    }
}

void KXComboBoxListController::PopupMenuChild_Destroy()
{
    m_wndList.Reset();
}
