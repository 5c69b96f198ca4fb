#include "ui/report/KXColumnReportCtrl.h"

#include "core/services/IKXUI.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{

// Beyond one line of text.
constexpr int kHeaderPadding = 6;

// Empty when the row or the column is.
KXRect GetCell(const KXRect& row, const KXRect& column)
{
    const KXRect cell(column.left, row.top, column.right, row.bottom);
    return cell.IsEmpty() ? KXRect() : cell;
}

} // namespace

KXReportCtrlHeader* KXColumnReportCtrl::GetHeaderCtrl(bool create)
{
    if (create && !m_wndHeader && !GetWindowTerminated(/*includeTerminating=*/true))
        m_wndHeader = AddControl(new KXReportCtrlHeader(this), /*owned=*/true);
    return m_wndHeader.IsWindow() ? m_wndHeader.Get() : nullptr;
}

int KXColumnReportCtrl::InsertColumn(int index, const wchar_t* text, int format, int width, int)
{
    KXReportCtrlHeader* header = GetHeaderCtrl(/*create=*/true);
    if (!header)
        return -1;
    auto* column = new KXReportCtrlHeader::CColumn;
    column->m_strText = text;
    column->m_nFormat = format;
    if (width != kDefaultWidth)
        column->m_nWidth = width;
    return header->Add(column, index);
}

bool KXColumnReportCtrl::DeleteAllColumns()
{
    return GetHeaderCtrl() && m_wndHeader->RemoveAll();
}

KXString KXColumnReportCtrl::GetColumnText(int column)
{
    const KXReportCtrlHeader::CColumn* found = GetHeaderCtrl() ? m_wndHeader->GetColumn(column) : nullptr;
    return found ? found->m_strText : KXString();
}

int KXColumnReportCtrl::GetColumnCount()
{
    return GetHeaderCtrl() ? m_wndHeader->GetColumnCount() : 0;
}

bool KXColumnReportCtrl::GetColumnOrderArray(KXNumberArray<int>& indexes)
{
    indexes.SetSize(GetColumnCount());
    for (int index = 0; index < indexes.GetCount(); ++index)
        indexes[m_wndHeader->GetColumn(index)->m_nOrder] = index;
    return GetHeaderCtrl() != nullptr;
}

int KXColumnReportCtrl::GetColumnIndexFromOrder(int order)
{
    KXNumberArray<int> indexes;
    GetColumnOrderArray(indexes);
    return indexes.GetIsValidIndex(order) ? indexes[order] : kNoColumn;
}

int KXColumnReportCtrl::GetColumnOrderFromIndex(int index)
{
    KXNumberArray<int> indexes;
    GetColumnOrderArray(indexes);
    return indexes.Find(index);
}

bool KXColumnReportCtrl::SetColumnWidth(int column, int width)
{
    return GetHeaderCtrl() && m_wndHeader->SetColumnWidth(column, width < 0 ? GetItemsRect().Width() : width);
}

KXRect KXColumnReportCtrl::GetColumnRectangle(int column, bool scrolled, bool offset)
{
    LayoutReportControl(/*force=*/false);
    return GetHeaderCtrl() ? m_wndHeader->GetColumnRect(column, scrolled, offset) : KXRect();
}

KXRect KXColumnReportCtrl::GetSubItemRect(KXReportCtrlItem* item, int column)
{
    return GetCell(GetItemRect(item), GetColumnRectangle(column));
}

bool KXColumnReportCtrl::GetDrawSubItemRects(KXReportCtrlItem* item, KXArray<KXRect>& rects)
{
    const KXRect view = GetItemsRect();
    const KXRect row = GetItemRect(item);
    rects.RemoveAll();
    for (int index = 0; index < GetColumnCount(); ++index)
    {
        const KXRect column = GetColumnRectangle(index);
        rects.Add(column.right > view.left && column.left < view.right ? GetCell(row, column) : KXRect());
    }
    return true;
}

void KXColumnReportCtrl::UpdateColumnRectangleForDrawing(int column, KXRect& rect)
{
    if (const int edge = GetHeaderCtrl() ? m_wndHeader->GetFrozenEdge(column) : 0; edge > 0)
        rect.left = std::max(rect.left, GetItemsRect().left + edge);
}

void KXColumnReportCtrl::UpdateRedrawRectForColumn(KXRect& rect, int column)
{
    if (column >= 0)
        rect = GetCell(rect, GetColumnRectangle(column));
}

bool KXColumnReportCtrl::DrawItemVerticalGridlines(CGDIBuffer* buffer, KXRect rect)
{
    if (!buffer || !buffer->IsValid() || !GetColumnsValid() || !m_DrawInfo.m_bGridLines)
        return false;
    for (int column = 0; column < GetColumnCount(); ++column)
    {
        KXRect uncovered = buffer->GetInvalidatedBoundingRect();
        UpdateColumnRectangleForDrawing(column, uncovered);
        if (const int x = GetColumnRectangle(column).right - 1; x >= uncovered.left)
            buffer->Line(x, rect.top - 1, x, rect.bottom, m_DrawInfo.m_nGridColor);
    }
    return true;
}

KXReportCtrlItem* KXColumnReportCtrl::HitTest(KXPoint point, int* column, bool anywhere)
{
    KXReportCtrlItem* item = KXReportCtrlEx::HitTest(point, column, anywhere);
    if (column && GetColumnsValid() && GetHeaderCtrl())
        *column = std::max(m_wndHeader->HitTest(point - GetItemsRect().TopLeft(), KXReportCtrlHeader::HIT_X_ONLY), 0);
    return item;
}

bool KXColumnReportCtrl::GetSortInfo(int column, int& rank, bool& ascending)
{
    const bool sorted = column == GetSortColumn();
    rank = sorted ? 0 : kNotSorted;
    ascending = !sorted || GetSortAscending();
    return true;
}

void KXColumnReportCtrl::OnHeaderClick(int column)
{
    if (m_bSortOnHeaderClick)
        SetSortColumn(column, /*ascending=*/column != GetSortColumn() || !GetSortAscending());
}

bool KXColumnReportCtrl::GetCanInPlaceEdit(const KXReportCtrlItemArray& items, int column)
{
    return GetColumnsValid() && column >= 0 && column < GetColumnCount() &&
           KXReportCtrlEx::GetCanInPlaceEdit(items, column);
}

KXRect KXColumnReportCtrl::GetInPlaceEditRectangle(const KXReportCtrlItemArray& items, int column)
{
    KXRect rect = items.IsEmpty() ? KXRect() : GetSubItemRect(items[0], column);
    AdjustClientRectToItemRect(rect);
    return rect;
}

void KXColumnReportCtrl::AppendDataChangeFlag(int flags)
{
    if ((flags & REPORT_CHANGE_SCROLL_X) && m_wndHeader)
        m_wndHeader->Redraw();
    KXReportCtrlEx::AppendDataChangeFlag(flags);
}

KXSize KXColumnReportCtrl::GetIdealSize(KXWndIdealSizeInfo* info)
{
    KXSize size = KXReportCtrlEx::GetIdealSize(info);
    if (m_bShowHeader)
        size.cy += GetTextHeight() + KXUIGlobals::GetScaled(kHeaderPadding, kScaleIdealSize);
    return size;
}

int KXColumnReportCtrl::GetVerticalScrollbarWidth()
{
    int width = 0;
    int height = 0;
    GetScrollbarSizes(width, height);
    return width;
}

bool KXColumnReportCtrl::LayoutChildControls(CLayoutHelper& layout)
{
    KXReportCtrlHeader* header = GetHeaderCtrl(/*create=*/true);
    const KXSize client = GetClientRect().Size();
    const bool widthChanged = std::exchange(m_sizeLastClient, client).cx != client.cx;

    m_bAutoSizing = true;
    if (widthChanged && header && !header->GetIsPressed())
        AutoSizeColumns(0, kLastColumn, GetAutoSizeColumnsOnSizeMode(),
                        layout.GetWidth() - GetVerticalScrollbarWidth());
    const bool shown = header && m_bShowHeader && GetColumnsValid();
    const KXRect strip = shown ? layout.LayoutTop(GetTextHeight() + kHeaderPadding, CLayoutHelper::kAll, 0) : KXRect();
    AnalyzeColumnRectangles(layout.GetRemainingRect(), /*fitSingleColumn=*/true);
    m_bAutoSizing = false;

    if (header)
        header->SetWindowPos(strip, 0);
    return KXReportCtrlEx::LayoutChildControls(layout);
}

void KXColumnReportCtrl::AnalyzeColumnRectangles(KXRect area, bool fitSingleColumn)
{
    m_nColumnsWidth = -1;
    const int count = GetColumnsValid() ? GetColumnCount() : 0;
    if (count == 1 && fitSingleColumn && !m_bShowHeader)
        m_wndHeader->SetColumnWidth(0, area.Width() - GetVerticalScrollbarWidth());
    for (int column = 0; column < count; ++column)
        m_nColumnsWidth = std::max(m_nColumnsWidth, m_wndHeader->GetColumn(column)->m_rcColumn.right);
}
