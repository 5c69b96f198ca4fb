#include "ui/report/KXInPlaceEditReportCtrl.h"

#include "platform/RunLoop.h"
#include "ui/edit/CUniversalEditCtrl.h"
#include "ui/window/KXKeyboard.h"

#include <algorithm>
#include <cmath>

namespace
{

// A second click opens the editor when it comes this near and this late, and no third one follows in time.
constexpr double kSlowClickDistance = 20;
constexpr int kSlowClickEarliestMs = 750;
constexpr int kSlowClickLatestMs = 3500;
constexpr unsigned kSlowClickDelayMs = 250;

// Of the view; a larger cell gets an editor of its own size.
constexpr double kLargestEditorWidth = 0.75;
constexpr double kLargestEditorHeight = 0.65;
constexpr int kEditorScrollMargin = 12;

int GetEndReason(const CUniversalEditCtrl& editor)
{
    switch (editor.GetEndResult())
    {
    case CUniversalEditCtrl::EEndResults::Cancelled:
        return KXInPlaceEditReportCtrl::END_EDIT_CANCEL;
    case CUniversalEditCtrl::EEndResults::Saved:
        return KXInPlaceEditReportCtrl::END_EDIT_SAVE;
    default:
        return KXInPlaceEditReportCtrl::END_EDIT_FROM_OUTSIDE;
    }
}

KXRect GetEditorRect(const KXRect& cell, KXSize ideal, KXSize view)
{
    const auto fit = [](int wanted, int least, double most) {
        return std::max(std::min(wanted, static_cast<int>(most)), least);
    };
    const int width = fit(ideal.cx, cell.Width(), view.cx * kLargestEditorWidth);
    const int height = fit(ideal.cy, cell.Height(), view.cy * kLargestEditorHeight);
    return CLayoutHelper(cell).LayoutLeft(width, height, 0, /*center=*/height < 2 * cell.Height(), /*consume=*/true,
                                          /*noClamp=*/true);
}

} // namespace

KXInPlaceEditReportCtrl::~KXInPlaceEditReportCtrl()
{
    // The editor hands the focus back as it goes, which must not reach a derived class or the owner any more.
    m_nWindowState = EWindowStates::Terminated;
    RemoveEditor();
}

void KXInPlaceEditReportCtrl::OnTerminate()
{
    RemoveEditor();
    KXInPlaceFindReportCtrl::OnTerminate();
}

CUniversalEditCtrl* KXInPlaceEditReportCtrl::GetInPlaceEditor() const
{
    return m_wndEditor.Get();
}

bool KXInPlaceEditReportCtrl::GetIsInPlaceEditing(bool includeEnding)
{
    return m_wndEditor || (includeEnding && m_bEndingEdit);
}

bool KXInPlaceEditReportCtrl::GetCanInPlaceEditSingleItem(KXReportCtrlItem* item, int column)
{
    return column >= 0 && GetCanInPlaceEdit({item}, column);
}

KXRect KXInPlaceEditReportCtrl::GetInPlaceEditRectangle(const KXReportCtrlItemArray& items, int)
{
    KXReportCtrlItemRects rects;
    if (items.IsEmpty() || !items[0]->AnalyzeItemRect(this, rects))
        return {};
    AdjustClientRectToItemRect(rects.m_rcText);
    return rects.m_rcText;
}

CUniversalEditCtrl* KXInPlaceEditReportCtrl::CreateInPlaceEditControl(const KXReportCtrlItemArray& items, int column)
{
    if (items.IsEmpty())
        return nullptr;
    auto* editor = new CUniversalEditCtrl(kDefaultColor, kDefaultColor, /*readOnly=*/false, /*wantsReturn=*/true);
    editor->CreateEditControl(this, /*multiLine=*/false, nullptr, /*password=*/false, /*textFilter=*/false);
    editor->SetText(GetInPlaceEditText(items[0], column), nullptr);
    return editor;
}

bool KXInPlaceEditReportCtrl::SaveInPlaceEdit(const KXReportCtrlItemArray& items, int column, const KXString& text)
{
    for (KXReportCtrlItem* item : items)
        SetItemText(item, column, text);
    return true;
}

bool KXInPlaceEditReportCtrl::InPlaceEdit(KXReportCtrlItem* item, int column, bool queryOnly)
{
    if (!item)
    {
        KXReportCtrlItemArray selected;
        GetSelectedItems(selected);
        return InPlaceEdit(selected, column, queryOnly);
    }
    if (!queryOnly)
    {
        // Ending an edit takes the highlight away, so it comes first.
        const CProbe probe(this);
        KillInPlaceEdit();
        if (probe.Survived(item))
            EnsureVisible(item, /*includeNext=*/true, ENSURE_MINIMAL, /*animate=*/false);
        if (probe.Survived(item))
            DropSelect(item, /*add=*/false, /*ensureVisible=*/true);
        if (!probe.Survived(item))
            return false;
    }
    return InPlaceEdit(KXReportCtrlItemArray{item}, column, queryOnly);
}

bool KXInPlaceEditReportCtrl::InPlaceEdit(KXReportCtrlItemArray items, int column, bool queryOnly)
{
    if (items.IsEmpty())
        return false;
    const CProbe probe(this);
    if (!queryOnly)
        KillInPlaceEdit();
    if (!probe.Survived(items[0]))
        return false;

    ValidateItems(items);
    if (column == kNoColumn)
        column = m_nRememberedColumn;
    if (!GetCanInPlaceEdit(items, column))
        return false;
    if (queryOnly)
        return true;

    m_bStartingEdit = true;
    SetFocus();
    const bool opened = probe.Survived(items[0]) && ValidateItems(items) && OpenEditor(items, column);
    if (probe.Survived())
        m_bStartingEdit = false;
    return opened;
}

bool KXInPlaceEditReportCtrl::OpenEditor(const KXReportCtrlItemArray& items, int column)
{
    RemoveEditor();
    KillTimer(TIMER_REPORT_LATE_END_EDIT);
    m_bEndingEdit = false;
    m_pRememberedItem = items[0];
    m_nRememberedColumn = column;
    m_wndEditor = AddControl(CreateInPlaceEditControl(items, column), /*owned=*/true);
    if (!m_wndEditor.IsWindow())
    {
        RemoveEditor();
        return false;
    }

    m_aryEditedItems = items;
    m_nEditColumn = column;
    m_bWheelLocked = true;
    m_wndEditor->SetNotificationTarget(this);
    m_strOpeningText = m_wndEditor->GetText();

    const KXWndDeleteProbe probe(this);
    const KXRect rect = PlaceEditor(items, column);
    HideTooltip();
    m_wndEditor->Show(rect, /*growToIdeal=*/false, /*focus=*/true);
    if (probe.Survived())
        UpdateWindow();
    return true;
}

KXRect KXInPlaceEditReportCtrl::PlaceEditor(const KXReportCtrlItemArray& items, int column)
{
    KXWndIdealSizeInfo request{.m_nRequest = KXWndIdealSizeInfo::REQUEST_IN_PLACE_EDIT};
    const KXSize ideal = m_wndEditor->GetIdealSize(&request);
    const KXRect view = GetItemsRect();
    // Asked twice, because a frozen cell does not move with the data.
    const auto place = [&] { return GetEditorRect(GetInPlaceEditRectangle(items, column), ideal, view.Size()); };
    EnsureVisible(place(), ENSURE_LEADING_EDGE, kEditorScrollMargin, /*animate=*/false);

    KXRect rect = place();
    AdjustItemRectToClientRect(rect);
    rect.Offset(0, -std::max(std::min(rect.bottom - view.bottom, rect.top), 0));
    return rect.Intersected(view);
}

void KXInPlaceEditReportCtrl::RemoveEditor()
{
    if (!m_wndEditor)
        return;
    // Removing it moves the focus, which may destroy this control.
    const KXTypedWndPtr<CUniversalEditCtrl> editor = std::exchange(m_wndEditor, {});
    editor->SetNotificationTarget(nullptr);
    RemoveControlByPointer(editor, /*destroy=*/true);
}

bool KXInPlaceEditReportCtrl::KillInPlaceEdit()
{
    if (m_wndEditor)
        EndInPlaceEdit(END_EDIT_FROM_OUTSIDE);
    return true;
}

void KXInPlaceEditReportCtrl::EndInPlaceEdit(int reason)
{
    if (std::exchange(m_bEndingEdit, true))
        return;

    KXReportCtrlItemArray items = std::move(m_aryEditedItems);
    const int column = std::exchange(m_nEditColumn, kNoColumn);
    KXString text;
    bool save = false;
    if (m_wndEditor && reason != END_EDIT_CANCEL)
    {
        text = m_wndEditor->GetText();
        save = text != m_strOpeningText || GetEndReason(*m_wndEditor) == END_EDIT_SAVE ||
               GetSaveInPlaceEditOnNoChange(text);
    }

    const KXWndDeleteProbe probe(this);
    RemoveEditor();
    if (probe.GetDeleted())
        return;
    DropSelect(nullptr, /*add=*/false, /*ensureVisible=*/true);
    m_pRememberedItem = nullptr;
    m_bWheelLocked = false;
    OnStopClickSequence();

    ValidateItems(items);
    const bool saved = save && !items.IsEmpty() && SaveInPlaceEdit(items, column, text);
    if (probe.GetDeleted())
        return;
    if (saved)
        AppendDataChangeFlag(REPORT_CHANGE_EDITED);
    m_bEndingEdit = false;
    SetFocus();
}

bool KXInPlaceEditReportCtrl::UniversalEdit_Notify(CUniversalEditCtrl*, UNIVERSAL_EDIT_NOTIFICATIONS code,
                                                   long long value)
{
    if (!m_wndEditor)
        return false;
    if (code == UNIVERSAL_EDIT_END || code == UNIVERSAL_EDIT_FOCUS_LOST)
        EndInPlaceEdit(GetEndReason(*m_wndEditor));
    else if (code == UNIVERSAL_EDIT_NAVIGATE)
        NavigateInPlaceEdit(static_cast<int>(value));
    return true;
}

bool KXInPlaceEditReportCtrl::NavigateInPlaceEdit(int key)
{
    if (!m_bNavigateCells)
        return false;
    if (!m_pRememberedItem)
        return KillInPlaceEdit();

    const int row = GetItemIndex(m_pRememberedItem);
    const int lastRow = GetRowCount() - 1;
    switch (key)
    {
    case kKeyHome:
    case kKeyEnd:
        MoveEditTo(key == kKeyHome ? 0 : lastRow, m_nEditColumn);
        break;
    case kKeyPageUp:
        MoveEditTo(std::max(row - GetVisibleRows(), 0), m_nEditColumn);
        break;
    case kKeyPageDown:
        MoveEditTo(std::min(row + GetVisibleRows(), lastRow), m_nEditColumn);
        break;
    case kKeyDown:
    case kKeyReturn:
        MoveEditTo(row + 1, m_nEditColumn);
        break;
    case kKeyUp:
        if (row > 0)
            MoveEditTo(row - 1, m_nEditColumn);
        break;
    case kKeyLeft:
    case kKeyRight:
    case kKeyTab:
        MoveEditSideways(key == kKeyLeft || (key == kKeyTab && KXKeyboard::GetKeyPressed(kKeyShift)) ? -1 : 1);
        break;
    default:
        break;
    }
    return true;
}

void KXInPlaceEditReportCtrl::MoveEditTo(int row, int column)
{
    KXReportCtrlItem* item = GetItemByIndex(row);
    if (item && item != m_pRememberedItem)
        InPlaceEdit(item, column);
    else if (m_pRememberedItem == GetDropSelect() && m_aryEditedItems.GetCount() == 1)
        InPlaceEdit(m_pRememberedItem, column);
    else
        InPlaceEdit(m_aryEditedItems, column);
}

void KXInPlaceEditReportCtrl::MoveEditSideways(int direction)
{
    // Cells are counted row by row, from left to right, and the last is followed by the first.
    const int columns = GetColumnCount();
    const long long cells = static_cast<long long>(GetRowCount()) * columns;
    const int row = GetItemIndex(m_pRememberedItem);
    long long cell = static_cast<long long>(row) * columns + GetColumnOrderFromIndex(m_nEditColumn);
    for (long long step = 1; row >= 0 && step < cells; ++step)
    {
        cell = (cell + direction + cells) % cells;
        const int column = GetColumnIndexFromOrder(static_cast<int>(cell % columns));
        if (GetCanInPlaceEditSingleItem(GetItemByIndex(static_cast<int>(cell / columns)), column))
            return MoveEditTo(static_cast<int>(cell / columns), column);
    }
    MoveEditTo(row, m_nEditColumn);
}

void KXInPlaceEditReportCtrl::UpdateInPlaceEditPosition(KXPoint point, bool isClientPoint)
{
    if (!isClientPoint)
        ScreenToClient(&point);
    int column = kNoColumn;
    KXReportCtrlItem* item = HitTest(point, &column);
    m_pRememberedItem = column >= 0 ? item : nullptr;
    if (m_pRememberedItem)
        m_nRememberedColumn = column;
}

void KXInPlaceEditReportCtrl::AppendDataChangeFlag(int flags)
{
    KXInPlaceFindReportCtrl::AppendDataChangeFlag(flags);
    if (!(flags & REPORT_CHANGES_SCROLL) || m_bStartingEdit)
        return;
    if (GetMayNotifyOwner())
        KillInPlaceEdit();
    else if (m_wndEditor)
        SetTimer(TIMER_REPORT_LATE_END_EDIT, 1);
}

void KXInPlaceEditReportCtrl::ItemDeleting(KXReportCtrlItem* item)
{
    if (item == m_pRememberedItem)
        m_pRememberedItem = nullptr;
    // A new item may get its address.
    m_aryEditedItems.RemoveValue(item);
    KXInPlaceFindReportCtrl::ItemDeleting(item);
}

bool KXInPlaceEditReportCtrl::ProcessKeystroke(int key, bool isCharacter)
{
    return !m_wndEditor && KXInPlaceFindReportCtrl::ProcessKeystroke(key, isCharacter);
}

bool KXInPlaceEditReportCtrl::GetIsSlowSecondClick(KXPoint point) const
{
    const KXPoint distance = point - m_ptLastClick;
    const int64_t elapsedMs = platform::RunLoop::Now() - m_nLastClickTime;
    return std::hypot(distance.x, distance.y) <= kSlowClickDistance && elapsedMs > kSlowClickEarliestMs &&
           elapsedMs < kSlowClickLatestMs;
}

bool KXInPlaceEditReportCtrl::ProcessClick(KXReportCtrlItem* item, KXPoint point)
{
    KillTimer(TIMER_REPORT_SLOW_CLICK);
    int column = kNoColumn;
    HitTest(point, &column);
    const bool sameCell = item && item == m_pRememberedItem && column == m_nRememberedColumn;
    UpdateInPlaceEditPosition(point, /*isClientPoint=*/true);

    if (item && m_bEditOnFirstClick && GetCanInPlaceEditSingleItem(item, column))
    {
        InPlaceEdit(item, column);
        return true;
    }
    if (item && m_bCheckOnClick)
    {
        if (item->GetCheckState() != ITEM_CHECK_FIXED)
            Check(item, item->GetCheckState() == ITEM_UNCHECKED ? ITEM_CHECKED : ITEM_UNCHECKED);
        return true;
    }
    if (sameCell && GetIsSlowSecondClick(point))
        SetTimer(TIMER_REPORT_SLOW_CLICK, kSlowClickDelayMs);
    return KXInPlaceFindReportCtrl::ProcessClick(item, point);
}

void KXInPlaceEditReportCtrl::OnTimer(unsigned id)
{
    if (id != TIMER_REPORT_SLOW_CLICK && id != TIMER_REPORT_LATE_END_EDIT)
        return KXInPlaceFindReportCtrl::OnTimer(id);

    KillTimer(id);
    if (id == TIMER_REPORT_SLOW_CLICK)
        OnSlowClick();
    else
        KillInPlaceEdit();
}

void KXInPlaceEditReportCtrl::OnSlowClick()
{
    KXReportCtrlItem* item = GetLastClickItem();
    if (m_bAllowInPlaceEdit && m_bEditOnSlowClick && GetItemIsOnlySelection(item) && !item->GetExpandable())
        InPlaceEdit(item, kNoColumn);
}

void KXInPlaceEditReportCtrl::OnLButtonDblClk(KXPoint point)
{
    KillTimer(TIMER_REPORT_SLOW_CLICK);
    m_pRememberedItem = nullptr;
    KXInPlaceFindReportCtrl::OnLButtonDblClk(point);
}

void KXInPlaceEditReportCtrl::OnKillFocusToNonChildWindow()
{
    m_pRememberedItem = nullptr;
    KXInPlaceFindReportCtrl::OnKillFocusToNonChildWindow();
}

bool KXInPlaceEditReportCtrl::ProcessContextMenu()
{
    if (!KXKeyboard::GetKeyPressed(kKeyLeftMouseButton) || GetSpecialLeftButtonDown())
        return false;
    int column = kNoColumn;
    KXReportCtrlItem* item = HitTest(KXMousePoint(this), &column);
    if (!item || column < 0)
        return false;
    OnStopClickSequence();
    InPlaceEdit(item->GetFlag(ITEM_SELECTED) ? nullptr : item, column);
    return true;
}
