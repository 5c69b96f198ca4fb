#include "ui/report/KXListReportCtrl.h"

#include "core/services/Services.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{

constexpr std::string_view kKinds[] = {"KXListReportCtrl", "KXReportCtrl", "KXControlWnd", "KXCompositeWnd",
                                       "KXLayoutWnd",      "KXCoreWnd",    "KXWnd"};

constexpr int kCheckFrames = 3;
constexpr int kIconInset = 2;

// What the parts of a cell add to its ideal width.
constexpr int kCellPadding = 10;
constexpr int kProgressWidth = 80;
constexpr int kSortMarkWidth = 24;
constexpr int kMarkedSortRanks = 4;

} // namespace

KXListReportCtrl::KXListReportCtrl()
{
    m_DrawInfo.m_bGridLines = true;
    KXReportCtrlData::SetAutoExpandEnabled(false);
    KXReportCtrlData::SetGridStyleNavigation(true);
    KXReportCtrlData::SetSupportDropSelect(false);
    KXReportCtrlData::SetChangeSelectionOnDeleteSelectedItem(false);
    SetLassoEnabled(true);
    SetAllowEmptySelection(true);
}

KXListReportCtrl::~KXListReportCtrl() = default;

bool KXListReportCtrl::GetObjectDerivedFrom(const char* name) const
{
    return name && std::find(std::begin(kKinds), std::end(kKinds), name) != std::end(kKinds);
}

KXReportCtrlItem* KXListReportCtrl::InsertItem(int index, const wchar_t* text, int image)
{
    KXReportCtrlItem* after = index >= GetRowCount() ? kInsertLast
                              : index <= 0           ? kInsertFirst
                                                     : GetItemByIndex(index - 1);
    return CreateItem(nullptr, text, image, 0, after);
}

bool KXListReportCtrl::EnsureVisible(int index, bool, bool animate)
{
    return EnsureVisible(GetItemByIndex(index), /*includeNext=*/true, ENSURE_MINIMAL, animate);
}

bool KXListReportCtrl::SetCheck(int index, bool check)
{
    Check(GetItemByIndex(index), check ? ITEM_CHECKED : ITEM_UNCHECKED);
    return check;
}

int KXListReportCtrl::GetCheck(int index)
{
    const KXReportCtrlItem* item = GetItemByIndex(index);
    return item ? item->GetCheckState() : ITEM_UNCHECKED;
}

int KXListReportCtrl::GetItemImage(int index)
{
    const KXReportCtrlItem* item = GetItemByIndex(index);
    int image = item ? item->GetImage() : kNoImage;
    if (item && image == kNoImage)
        GetOwnerDataItemImage(index, image);
    return image;
}

void KXListReportCtrl::GetItemAdditionalImages(int index, KXNumberArray<int>& images)
{
    images.RemoveAll();
    if (const KXReportCtrlItem* item = GetItemByIndex(index))
        images = item->GetAdditionalImages();
}

bool KXListReportCtrl::GetItemRect(int index, tagRECT* rect, unsigned code)
{
    if (!rect)
        return false;
    KXRect row = GetItemRect(GetItemByIndex(index));
    if (code == ITEM_RECT_ICON && !row.IsEmpty())
        row.right = row.left + row.Height() - kIconInset;
    *rect = row;
    return !row.IsEmpty();
}

KXListReportCtrlItemCellDrawInfo KXListReportCtrl::DescribeCell(KXReportCtrlItem* item, int column,
                                                                const KXPoint* mouse)
{
    KXListReportCtrlItemCellDrawInfo cell(this, GetItemIndex(item), column);
    cell.m_rcCell = GetSubItemRect(item, column);
    if (column == 0 && !cell.m_rcCell.IsEmpty())
        cell.m_rcCell.left += item->GetRect().left;
    cell.m_ptMouse = mouse ? *mouse : KXPoint();
    cell.m_bHot = mouse != nullptr;
    GetCellDrawInfo(&cell);
    return cell;
}

KXRect KXListReportCtrl::GetItemTextRect(KXReportCtrlItem* item, int column, bool* truncated)
{
    if (truncated)
        *truncated = false;
    if (!item)
        return {};
    KXListReportCtrlItemCellDrawInfo cell = DescribeCell(item, column);
    const std::unique_ptr<IKXImage> strip = cell.AttachAdditionalImages();
    return cell.GetExactTextRect(GetFont(), truncated);
}

void KXListReportCtrl::SetImageList(const IKXImage* image, int kind)
{
    // The image may be the one that it replaces.
    std::unique_ptr<IKXImage> copy(image ? CreateKXImage() : nullptr);
    if (copy)
        copy->CopyFrom(image);
    m_mapImageLists[kind] = std::move(copy);
    AppendDataChangeFlag(REPORT_CHANGE_DATA);
}

IKXImage* KXListReportCtrl::GetImageList(int kind) const
{
    const auto found = m_mapImageLists.find(kind);
    return found == m_mapImageLists.end() ? nullptr : found->second.get();
}

void KXListReportCtrl::SetShowCheckboxes(bool show)
{
    KXColumnReportCtrl::SetShowCheckboxes(show);
    if (!GetShowCheckboxes())
        return SetImageList(nullptr, IMAGE_LIST_STATES);

    const int side = KXUIGlobals::GetScaled(kSmallIconSize);
    CGDIBuffer strip;
    if (GetImageList(IMAGE_LIST_STATES) || !strip.CreateBuffer(kCheckFrames * side, side))
        return;
    for (int state = 0; state < kCheckFrames; ++state)
        DrawCheck(state, &strip, {state * side, 0, (state + 1) * side, side});
    strip.GetImage()->SetFrameSize({side, side});
    SetImageList(strip.GetImage(), IMAGE_LIST_STATES);
}

bool KXListReportCtrl::DrawBackground(CGDIBuffer* buffer, KXRect inside, KXRect invalid, bool disabled)
{
    const bool drawn = KXColumnReportCtrl::DrawBackground(buffer, inside, invalid, disabled);
    if (GetItemCount() == 0)
        DrawEmptyOverlays(buffer->GetImage(), inside);
    return drawn;
}

bool KXListReportCtrl::LayoutChildControls(CLayoutHelper& layout)
{
    SetColumns(1);
    return KXColumnReportCtrl::LayoutChildControls(layout);
}

int KXListReportCtrl::GetAutoSizeColumnDataIdealSize(int column, KXReportCtrlItem* item, KXFont* font)
{
    KXListReportCtrlItemCellDrawInfo cell(this, GetItemIndex(item), column);
    GetCellDrawInfo(&cell);
    KXString text;
    if (!cell.m_bNoText)
        cell.GetText(text);
    const int imageWidth = cell.GetImageSize(/*withGap=*/true).cx;
    const bool hasProgress = cell.m_nProgress >= 0;
    if (text.IsEmpty() && imageWidth <= 0 && !hasProgress)
        return -1;

    int rank = kNotSorted;
    bool ascending = true;
    GetSortInfo(column, rank, ascending);
    return MeasureText(text, font ? font->Get() : GetFont(), TEXT_SINGLE_LINE).cx + std::max(imageWidth, 0) +
           (hasProgress ? kProgressWidth : 0) +
           (rank >= 0 && rank < kMarkedSortRanks ? KXUIGlobals::GetScaled(kSortMarkWidth) : 0) + kCellPadding;
}

bool KXListReportCtrl::GetShowTruncationTooltip(KXReportCtrlItem* item, int column, bool&, KXRect* screenRect)
{
    bool truncated = false;
    const KXRect text = GetItemTextRect(item, column, &truncated);
    if (truncated && screenRect)
        *screenRect = text.Moved(GetClientToScreenOffset());
    return truncated;
}

bool KXListReportCtrl::GetAllowLassoFromPoint(KXPoint start)
{
    if (!KXColumnReportCtrl::GetAllowLassoFromPoint(start))
        return false;
    int column = kNoColumn;
    KXReportCtrlItem* item = HitTest(start, &column);
    return !KXKeyboard::GetKeyPressed(kKeyLeftMouseButton) || !GetItemTextRect(item, column).Contains(start);
}

bool KXListReportCtrl::GetItemRespondsToMouseLocation(KXReportCtrlItem* item, int column, KXPoint point)
{
    return DescribeCell(item, column, &point).m_bRespondsToMouse;
}

int KXListReportCtrl::OnGetCursor(KXPoint point)
{
    int column = kNoColumn;
    KXReportCtrlItem* item = HitTest(point, &column);
    const int cursor = item ? DescribeCell(item, column, &point).m_nCursor : kNoCursor;
    return cursor != kNoCursor ? cursor : KXColumnReportCtrl::OnGetCursor(point);
}
