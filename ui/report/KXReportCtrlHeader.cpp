#include "ui/report/KXReportCtrlHeader.h"

#include "ui/report/KXColumnReportCtrl.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kNarrowestColumn = 16;
constexpr int kWidestColumn = 2000;
// Neither is scaled.
constexpr int kGripReach = 6;
constexpr double kDragThreshold = 16;
constexpr int kTooltipDelayMs = 50;

} // namespace

KXReportCtrlHeader::KXReportCtrlHeader(KXColumnReportCtrl* owner) : m_pOwner(owner)
{
    KXControlWnd::Create(owner);
}

void KXReportCtrlHeader::OnInitialize()
{
    KXControlWnd::OnInitialize();
    SetTooltipShowDelayMS(kTooltipDelayMs);
}

void KXReportCtrlHeader::OnLayout(CLayoutHelper& layout)
{
    KXControlWnd::OnLayout(layout);
    UpdateColumns(/*notifyOwner=*/false);
}

int KXReportCtrlHeader::Add(CColumn* column, int index)
{
    index = m_aryColumns.InsertAt(index, column);
    m_aryShown.Add(column);
    UpdateColumns(/*notifyOwner=*/true);
    return index;
}

bool KXReportCtrlHeader::RemoveAll()
{
    if (m_aryColumns.IsEmpty())
        return false;
    m_aryShown.RemoveAll();
    m_aryColumns.RemoveAll();
    UpdateColumns(/*notifyOwner=*/true);
    return true;
}

int KXReportCtrlHeader::ClampColumnWidth(int width)
{
    return std::clamp(width, KXUIGlobals::GetScaled(kNarrowestColumn), KXUIGlobals::GetScaled(kWidestColumn));
}

bool KXReportCtrlHeader::SetColumnWidth(int index, int width)
{
    width = ClampColumnWidth(width);
    CColumn* column = GetColumn(index);
    if (!column || std::exchange(column->m_nWidth, width) == width)
        return false;
    UpdateColumns(/*notifyOwner=*/true);
    return true;
}

bool KXReportCtrlHeader::MoveColumn(int index, int order, bool notify)
{
    const CColumn* column = GetColumn(index);
    if (!column || m_aryShown.Move(order, column->m_nOrder) == column->m_nOrder)
        return false;
    for (int position = 0; position < m_aryShown.GetCount(); ++position)
        m_aryShown[position]->m_nOrder = position;
    for (int unfrozen = index; notify && unfrozen < GetColumnCount(); ++unfrozen)
        m_pOwner->UnfreezeColumn(unfrozen);
    UpdateColumns(/*notifyOwner=*/true);
    return true;
}

void KXReportCtrlHeader::UpdateColumns(bool notifyOwner)
{
    int left = 0;
    for (int position = 0; position < GetColumnCount(); ++position)
    {
        m_aryColumns[position]->m_nIndex = position;
        CColumn& shown = *m_aryShown[position];
        shown.m_nOrder = position;
        shown.m_rcColumn = {left, 0, left + shown.m_nWidth, GetClientRect().bottom};
        left += shown.m_nWidth;
    }
    Redraw();
    if (notifyOwner && !m_pOwner->m_bAutoSizing)
        m_pOwner->AppendDataChangeFlag(REPORT_CHANGE_DATA | REPORT_CHANGE_COLUMNS);
}

KXReportCtrlHeader::CColumn* KXReportCtrlHeader::GetColumn(int index) const
{
    return m_aryColumns.GetIsValidIndex(index) ? m_aryColumns[index] : nullptr;
}

void KXReportCtrlHeader::GetColumns(KXPointerArray<CColumn>& columns, bool sorted) const
{
    columns.RemoveAll();
    for (int position = 0; position < GetColumnCount(); ++position)
        columns.Add(sorted ? m_aryShown[position] : m_aryColumns[position]);
}

KXRect KXReportCtrlHeader::GetColumnRect(int index, bool scrolled, bool itemsOffset) const
{
    const CColumn* column = GetColumn(index);
    if (!column)
        return {};
    const int scroll = scrolled && !column->m_bFrozen ? m_pOwner->GetScrollX() : 0;
    const int offset = itemsOffset ? m_pOwner->GetItemsRect(/*update=*/false).left : 0;
    return column->m_rcColumn.Moved(offset - scroll, 0);
}

// Frozen columns are looked for in the order shown, as the rows do: a column moved left of a frozen one is not hidden
// behind it.
int KXReportCtrlHeader::GetFrozenEdge(int index) const
{
    const CColumn* column = GetColumn(index);
    for (int order = column && !column->m_bFrozen ? column->m_nOrder - 1 : -1; order >= 0; --order)
    {
        if (m_aryShown[order]->m_bFrozen)
            return m_aryShown[order]->m_rcColumn.right;
    }
    return 0;
}

int KXReportCtrlHeader::HitTest(KXPoint point, EHitTestModes mode) const
{
    if (mode == HIT_DROP_POSITION)
        return GetDropPosition(point);

    // From the left, so that a frozen column wins over those that have scrolled under it.
    for (const CColumn* column : m_aryShown)
    {
        const int index = column->m_nIndex;
        KXRect rect = GetShownRect(index);
        if (mode == HIT_RESIZE_GRIP)
        {
            if (rect.right <= GetFrozenEdge(index) || !m_pOwner->GetAllowColumnResize(index))
                continue;
            rect = {rect.right - kGripReach, rect.top, rect.right + kGripReach, rect.bottom};
        }
        if (mode == HIT_X_ONLY ? point.x >= rect.left && point.x < rect.right : rect.Contains(point))
            return index;
    }
    return kNoColumn;
}

int KXReportCtrlHeader::GetDropPosition(KXPoint point) const
{
    if (m_aryShown.IsEmpty())
        return kNoColumn;
    const CColumn* under = GetColumn(HitTest(point, HIT_X_ONLY));
    if (!under)
        return (point.x < 0 ? m_aryShown[0] : m_aryShown.GetLast())->m_nIndex;
    const CColumn* dragged = GetColumn(m_nDraggedColumn);

    // The column goes into the nearer gap, which moves one place to the left when the column comes from the left of
    // it. So a column dropped on its own left half moves one place to the left, and on its right half stays.
    int order = under->m_nOrder + (point.x > GetShownRect(under->m_nIndex).CenterPoint().x ? 1 : 0);
    if (!dragged || dragged->m_nOrder <= under->m_nOrder)
        --order;
    return m_aryShown[std::clamp(order, 0, GetColumnCount() - 1)]->m_nIndex;
}

bool KXReportCtrlHeader::GetIsBusy() const
{
    return m_nResizingColumn != kNoColumn || m_nDraggedColumn != kNoColumn || m_pOwner->m_bHeaderClickRunning;
}

void KXReportCtrlHeader::OnLButtonDown(KXPoint point)
{
    KXControlWnd::OnLButtonDown(point);
    m_ptPress = point;
    m_nPressedColumn = HitTest(point, HIT_COLUMN);
    m_nResizingColumn = HitTest(point, HIT_RESIZE_GRIP);
    if (m_nResizingColumn != kNoColumn)
    {
        m_nGrabOffset = GetShownRect(m_nResizingColumn).right - point.x;
        // A column that is widened beyond the view has to stay reachable.
        if (m_pOwner->GetDrawInfo().m_nHorizontalScrollbarMode == SCROLLBAR_NEVER)
            m_pOwner->SetHorizontalScrollbarMode(SCROLLBAR_AUTOMATIC);
    }
    SetCapture();
    Redraw();
}

void KXReportCtrlHeader::OnMouseMove(KXPoint point)
{
    KXControlWnd::OnMouseMove(point);
    if (const CColumn* column = GetColumn(m_nResizingColumn))
    {
        // A pull that the width limits hold back still counts as a resize.
        if (const int delta = m_nGrabOffset + point.x - GetShownRect(m_nResizingColumn).right; delta != 0)
        {
            SetColumnWidth(m_nResizingColumn, column->m_nWidth + delta);
            m_bResized = true;
        }
    }
    else if (!GetIsBusy() && std::hypot(point.x - m_ptPress.x, point.y - m_ptPress.y) > kDragThreshold)
    {
        m_nDraggedColumn = m_nPressedColumn;
    }
    Redraw();
}

void KXReportCtrlHeader::OnMouseLeave()
{
    KXControlWnd::OnMouseLeave();
    Redraw();
}

void KXReportCtrlHeader::OnLButtonUp(KXPoint point)
{
    ReleaseCapture();
    const KXWndDeleteProbe probe(this);
    KXControlWnd::OnLButtonUp(point);
    if (!probe.Survived())
        return;

    if (m_nResizingColumn != kNoColumn)
        OnMouseMove(point);
    bool changed = m_bResized;
    if (const CColumn* target = m_nDraggedColumn == kNoColumn ? nullptr : GetColumn(GetDropPosition(point)))
        changed = MoveColumn(m_nDraggedColumn, target->m_nOrder, /*notify=*/true);
    // The owner saves while the column is still held.
    if (changed)
    {
        m_pOwner->SaveColumns();
        if (!probe.Survived())
            return;
    }

    m_nPressedColumn = m_nResizingColumn = m_nDraggedColumn = kNoColumn;
    m_nGrabOffset = 0;
    m_bResized = false;
    Redraw();
}

void KXReportCtrlHeader::ReportClick(void (KXColumnReportCtrl::*handler)(int), int column)
{
    const KXWndDeleteProbe probe(this);
    m_pOwner->SetFocus();
    if (!probe.Survived())
        return;
    m_pOwner->m_bHeaderClickRunning = true;
    (m_pOwner->*handler)(column);
    if (probe.Survived())
        m_pOwner->m_bHeaderClickRunning = false;
}

void KXReportCtrlHeader::OnLButtonClk(KXPoint)
{
    if (!GetIsBusy())
        ReportClick(&KXColumnReportCtrl::OnHeaderClick, m_nPressedColumn);
}

void KXReportCtrlHeader::OnLButtonDblClk(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    m_pOwner->SetFocus();
    const int column = probe.Survived() ? HitTest(point, HIT_RESIZE_GRIP) : kNoColumn;
    if (column == kNoColumn)
        return;
    m_nResizingColumn = kNoColumn;
    m_pOwner->AutoSizeColumns(column, column, LIST_AUTOSIZE_IDEAL);
}

void KXReportCtrlHeader::OnRButtonUp(KXPoint point)
{
    KXControlWnd::OnRButtonUp(point);
    ReportClick(&KXColumnReportCtrl::OnHeaderRightClick, HitTest(point, HIT_COLUMN));
}

int KXReportCtrlHeader::OnGetCursor(KXPoint point)
{
    return HitTest(point, HIT_RESIZE_GRIP) != kNoColumn ? IDC_SIZEWE : KXControlWnd::OnGetCursor(point);
}

KXString KXReportCtrlHeader::OnGetTooltipText(KXPoint point)
{
    const CColumn* column = GetColumn(HitTest(point, HIT_COLUMN));
    if (GetIsBusy() || !column || !column->m_bTruncated)
        return {};
    SetTooltipShowPoint(column->m_rcText.TopLeft() + GetClientToScreenOffset());
    return column->m_strText;
}
