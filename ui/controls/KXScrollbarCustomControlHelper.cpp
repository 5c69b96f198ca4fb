/*
 * Gives a window that scrolls its own content two scrollbars and a corner square, and computes
 * scroll offsets that bring a line into view. UpdateScrollbars creates the controls on first use
 * and passes each bar its mode, range and position; PositionScrollbars then cuts their room from a
 * layout and places them.
 */
#include "ui/controls/KXScrollbarCustomControlHelper.h"

#include <algorithm>
#include <cmath>

namespace
{
// A layout that is smaller across a bar does not get it. Not scaled.
constexpr int kMinimumRoom = 40;

// A range below 1 leaves the maximum and the page at zero, which the bar treats as nothing to
// scroll. The mode and the extent go in before Update, which decides by them whether the bar
// shows.
void UpdateScrollbar(KXScrollbar& bar, const KXRect& extent, SCROLLBAR_MODES mode, int range, int position, int page,
                     int line)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    info.nPos = position;
    if (range >= 1)
    {
        info.nMax = static_cast<int>(std::min<long long>(static_cast<long long>(range) + page, INT_MAX));
        info.nPage = static_cast<unsigned>(page);
    }
    bar.SetScrollbarMode(mode);
    bar.SetLineStep(line);
    bar.GetRequired(&extent);
    bar.Update(&info, /*mayShow=*/true);
}

// An automatic bar takes its room even with nothing to scroll, so the content's area does not jump
// when scrolling becomes possible.
int GetThickness(const KXScrollbar& bar, int room)
{
    return bar.GetScrollbarMode() == SCROLLBAR_NEVER || room < kMinimumRoom ? 0 : bar.GetSize();
}
} // namespace

KXScrollbar* KXScrollbarCustomControlHelper::AddScrollbar(KXCompositeWnd* window, bool horizontal) const
{
    auto* bar = new KXScrollbar(m_pSkinning);
    bar->Create(window, window, horizontal);
    return window->AddControl(bar, /*owned=*/true);
}

bool KXScrollbarCustomControlHelper::CreateScrollbars(KXCompositeWnd* window)
{
    // The vertical bar stands for all three controls, so repeated updates create nothing twice.
    if (m_wndVertical)
        return false;
    m_wndVertical = AddScrollbar(window, /*horizontal=*/false);
    m_wndHorizontal = AddScrollbar(window, /*horizontal=*/true);
    m_wndStump = new KXScrollbarStumpWnd(m_pSkinning);
    m_wndStump->Create(window);
    window->AddControl(m_wndStump.Get(), /*owned=*/true);
    return true;
}

bool KXScrollbarCustomControlHelper::UpdateScrollbars(KXCompositeWnd* window, SCROLLBAR_MODES horizontalMode,
                                                      int horizontalRange, int horizontalPosition, int horizontalPage,
                                                      int horizontalLine, SCROLLBAR_MODES verticalMode,
                                                      int verticalRange, int verticalPosition, int verticalPage,
                                                      int verticalLine, bool pageSteps)
{
    if (!window || !window->IsWindow())
        return true;
    CreateScrollbars(window);

    const KXRect extent = window->GetClientRect();
    m_wndVertical->SetPageSteps(pageSteps);
    UpdateScrollbar(*m_wndVertical, extent, verticalMode, verticalRange, verticalPosition, verticalPage, verticalLine);
    if (m_wndHorizontal)
        UpdateScrollbar(*m_wndHorizontal, extent, horizontalMode, horizontalRange, horizontalPosition, horizontalPage,
                        horizontalLine);
    return true;
}

bool KXScrollbarCustomControlHelper::PositionScrollbars(CLayoutHelper& layout, int inset)
{
    if (!m_wndVertical || !m_wndHorizontal || !m_wndStump)
        return false;

    KXRect vertical;
    if (const int width = GetThickness(*m_wndVertical, layout.GetWidth()); width > 0)
    {
        layout.CropRight(inset);
        vertical = layout.LayoutRight(width, CLayoutHelper::kAll, 0).Deflated(0, inset);
    }

    KXRect horizontal;
    if (const int height = GetThickness(*m_wndHorizontal, layout.GetHeight()); height > 0)
    {
        layout.CropBottom(inset);
        horizontal = layout.LayoutBottom(height, CLayoutHelper::kAll, 0).Deflated(inset, 0);
    }

    KXRect corner;
    if (!vertical.IsEmpty() && !horizontal.IsEmpty())
    {
        // Both bars stop at the corner. A vertical bar at 282 to 298 and a horizontal one at 182
        // to 198 leave the corner (282, 182) to (298, 198); a bar alone keeps its full length.
        vertical.bottom = horizontal.top;
        horizontal.right = vertical.left;
        corner = {vertical.left, horizontal.top, vertical.right, horizontal.bottom};
    }

    PositionScrollbarWindow(m_wndHorizontal, horizontal);
    PositionScrollbarWindow(m_wndVertical, vertical);
    PositionScrollbarWindow(m_wndStump, corner);
    return true;
}

bool KXScrollbarCustomControlHelper::PositionScrollbarWindow(const KXWndPtr& control, KXRect rect)
{
    if (control)
        control->SetWindowPos(rect, SWP_NOACTIVATE | (rect.IsEmpty() ? SWP_HIDEWINDOW : SWP_SHOWWINDOW | SWP_KX_TOP));
    return true;
}

// An offset from atBottom to atTop shows the whole line. With a view 100 high, a line from 240 to
// 260 and a margin of 5 these are 165 and 235, so 0 becomes 165, 300 becomes 235 and 200 stays.
int KXScrollbarHelpers::GetEnsureVisibleScrollY(KXRect view, int scrollY, int lineTop, int lineBottom, int margin,
                                                bool place, bool allowNegative, float fraction)
{
    const int atTop = lineTop - margin;
    const int atBottom = lineBottom + margin - view.Height();
    // With the same numbers, a fraction of 0.5 gives 165 + 35 = 200.
    if (place)
        scrollY = atBottom + static_cast<int>(std::lround((atTop - atBottom) * (1.0 - fraction)));
    // The minimum is taken last: for a line taller than the view atTop is the smaller bound, and
    // it has to win.
    const int result = std::min(std::max(atTop, 0), std::max(scrollY, atBottom));
    return allowNegative ? result : std::max(result, 0);
}
