#include "core/services/KXFontDescriptor.h"
#include "core/services/Services.h"
#include "ui/report/KXColumnReportCtrl.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXUIGlobals.h"
#include "ui/window/KXWndTools.h"

#include <algorithm>

namespace
{

// The states of the skin item.
enum EHeaderStates
{
    HEADER_NORMAL,
    HEADER_HOT,
    HEADER_PRESSED,
};

constexpr KXRect kTextMargins(5, 1, 5, 2);
constexpr int kDraggedAlpha = 220;

constexpr int kNumberFontPercent = 87;
constexpr int kDefaultSortArrows = 4;
constexpr int kNarrowestWithSortMarks = 18;
constexpr int kSortMarkInset = 3;
constexpr int kSortMarkGap = 2;
constexpr int kPlainArrowWidth = 8;
constexpr int kPlainArrowHeightLess = 10;
constexpr int kPlainArrowHead = 4;

int Scaled(int length)
{
    return KXUIGlobals::GetScaled(length);
}

void DrawBar(IKXImage* image, const KXRect& rect, int state)
{
    if (IKXSkinItem* bar = KXSkinningHelpers::GetValidItem(L"List", L"HeaderBar"))
        bar->Draw(image, rect, state);
}

void DrawSortArrow(IKXImage* image, CLayoutHelper& layout, bool ascending, uint32_t color)
{
    if (IKXSkinItem* arrow = KXSkinningHelpers::GetValidItem(L"List", L"HeaderBarArrow"))
    {
        arrow->Draw(image, layout.LayoutRight(arrow->GetSize().cx, arrow->GetSize().cy, 0, /*center=*/true),
                    ascending ? 0 : 1);
        return;
    }

    const int height = std::max(layout.GetHeight() - Scaled(kPlainArrowHeightLess), 0);
    const KXRect rect = layout.LayoutRight(Scaled(kPlainArrowWidth), height, Scaled(kSortMarkGap), /*center=*/true);
    const int middle = rect.CenterPoint().x;
    const int tip = ascending ? rect.top : rect.bottom;
    const int barb = tip + (ascending ? 1 : -1) * Scaled(kPlainArrowHead);
    image->Line(middle, rect.top, middle, rect.bottom, color);
    image->Line(middle, tip, rect.left, barb, color);
    image->Line(middle, tip, rect.right, barb, color);
}

// Takes their room from the layout. False when the column gets none.
bool DrawSortMarks(IKXImage* image, CLayoutHelper& layout, int rank, bool ascending, IKXFont* font, uint32_t color)
{
    IKXSkinning* skinning = GetKXSkinning();
    const int arrows =
        skinning ? skinning->GetValue(L"List::HeaderBar", L"SortArrows", kDefaultSortArrows) : kDefaultSortArrows;
    if (rank < 0 || rank >= arrows || layout.GetWidth() <= Scaled(kNarrowestWithSortMarks))
        return false;

    layout.CropRight(Scaled(kSortMarkInset));
    if (arrows > 1)
    {
        const KXIntString number(rank + 1);
        KXRect rect = layout.LayoutRight(MeasureText(number, font).cx, CLayoutHelper::kAll, Scaled(kSortMarkGap));
        image->DrawText(number, rect, color, font, TEXT_RIGHT | TEXT_VCENTER);
    }
    DrawSortArrow(image, layout, ascending, color);
    return true;
}

int GetAlignmentFlag(int format)
{
    format &= COLUMN_ALIGNMENT_MASK;
    return format == COLUMN_RIGHT ? TEXT_RIGHT : format == COLUMN_CENTER ? TEXT_CENTER : TEXT_LEFT;
}

} // namespace

int KXReportCtrlHeader::GetColumnState(int index, int hot) const
{
    if (index == m_nResizingColumn)
        return HEADER_HOT;
    if (index == m_nDraggedColumn || index == m_nPressedColumn)
        return HEADER_PRESSED;
    return index == hot ? HEADER_HOT : HEADER_NORMAL;
}

bool KXReportCtrlHeader::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    IKXImage* image = buffer->GetImage();
    image->Fill(rect, GetKXColor(VQ_COLOR_LIST_BACK));

    int hot = kNoColumn;
    if (rect.Contains(mouse) && KXWndTools::GetWindowPerformMouseTracking(m_pOwner, KXWndTools::kAtMousePosition,
                                                                          /*ignoreApplicationFocus=*/false))
    {
        hot = HitTest(mouse, HIT_RESIZE_GRIP);
        if (hot == kNoColumn)
            hot = HitTest(mouse, HIT_COLUMN);
    }

    KXFontDescriptor description;
    if (const IKXFont* font = m_pOwner->GetFont())
        font->GetDescriptor(description);
    description.ScaleHeight(kNumberFontPercent);
    KXFont numberFont;
    numberFont.CreateFontIndirect(&description);

    int right = 0;
    for (int index = 0; index < GetColumnCount(); ++index)
    {
        const KXRect column = GetShownRect(index);
        if (!buffer->GetRectInvalidated(column))
            continue;
        right = std::max(right, column.right);
        const KXClipScope clip(image, {GetFrozenEdge(index), rect.top, rect.right, rect.bottom});
        DrawColumnHeader(image, index, column, GetColumnState(index, hot), numberFont, /*record=*/true);
    }
    if (right < rect.right)
        DrawBar(image, {right, rect.top, rect.right, rect.bottom}, HEADER_NORMAL);
    DrawDraggedColumn(image, mouse.x, numberFont);
    return true;
}

void KXReportCtrlHeader::DrawDraggedColumn(IKXImage* target, int mouseX, KXFont& numberFont)
{
    const KXRect column = GetShownRect(m_nDraggedColumn);
    CGDIBuffer picture;
    if (column.IsEmpty() || !picture.CreateBuffer(column))
        return;
    IKXImage* image = picture.GetImage();
    image->Flush(GetKXColor(VQ_COLOR_LIST_BACK), kOpaque);
    DrawColumnHeader(image, m_nDraggedColumn, image->GetRect(), HEADER_HOT, numberFont, /*record=*/false);
    image->SetAlpha(kDraggedAlpha);
    image->Draw(target, {KXPoint(mouseX - column.Width() / 2, column.top), column.Size()});
}

void KXReportCtrlHeader::DrawColumnHeader(IKXImage* image, int index, KXRect rect, int state, KXFont& numberFont,
                                          bool record)
{
    CColumn* column = GetColumn(index);
    if (!column || rect.Width() <= 0)
        return;

    const uint32_t color = GetKXColor(VQ_COLOR_HEADER_TEXT);
    int rank = IAUIHeaderOwner::kNotSorted;
    bool ascending = true;
    m_pOwner->GetSortInfo(index, rank, ascending);
    DrawBar(image, rect, state);

    KXRect room = rect.Deflated(KXUIGlobals::GetScaled(kTextMargins));
    if (CLayoutHelper layout(rect); DrawSortMarks(image, layout, rank, ascending, numberFont, color))
        room.right = layout.GetRemainingRect().right;

    KXRect drawn = room;
    image->DrawText(column->m_strText, drawn, color, m_pOwner->GetFont(),
                    TEXT_IN_CONTROL | TEXT_VCENTER | GetAlignmentFlag(column->m_nFormat));
    if (record)
    {
        column->m_rcText = room;
        // By the width the text took: a caption set right or centred reaches the edge without being cut.
        column->m_bTruncated = !column->m_strText.IsEmpty() && drawn.Width() >= room.Width();
    }
}
