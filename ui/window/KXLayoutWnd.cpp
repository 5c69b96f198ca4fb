#include "ui/window/KXLayoutWnd.h"

#include "core/services/IKXUI.h"
#include "ui/window/KXFont.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{
constexpr int kBorderWidth = 8;
constexpr int kEditFrameHeight = 4;
constexpr int kEditMarginHeight = 6;
constexpr int kEndlessHeight = 65536;

int ResolveGap(int gap)
{
    return gap == KXLayoutWnd::kStandardGap ? KXLayoutWnd::GetBorderWidth() : gap;
}

// Narrows [start, end) to the ideal length, when there is one and it is shorter.
void FitSpan(int& start, int& end, int ideal, KXLayoutWnd::EOversizeModes mode)
{
    if (ideal < 0 || end - start <= ideal)
        return;
    if (mode == KXLayoutWnd::EOversizeModes::Center)
        start += (end - start - ideal) / 2;
    end = start + ideal;
}
} // namespace

int KXLayoutWnd::GetBorderWidth(int count)
{
    return count * KXUIGlobals::GetScaled(kBorderWidth);
}

int KXLayoutWnd::GetTextHeight(int lines)
{
    return lines * MeasureText(L"").cy;
}

int KXLayoutWnd::GetEditHeight(int lines)
{
    return GetTextHeight(lines) + KXUIGlobals::GetScaled(kEditFrameHeight) + KXUIGlobals::GetScaled(kEditMarginHeight);
}

int KXLayoutWnd::GetButtonHeight()
{
    return KXSkinningHelpers::GetIdealButtonSize({}, /*standard=*/true, L"Frame", L"Button").cy;
}

void KXLayoutWnd::Layout(bool force)
{
    const KXRect client = GetClientRect();
    const bool neverHadSize = m_nLayoutCount == 0 && client.IsEmpty();
    if (!force && (m_nWindowState != EWindowStates::Initialized || !GetAllowLayout() || neverHadSize))
        return;

    CLayoutHelper layout(client);
    layout.SetDefaultBorderWidth(GetBorderWidth());
    const KXWndDeleteProbe probe(this);
    OnBeforeLayout();
    OnLayout(layout);
    if (probe.GetDeleted())
        return;
    OnAfterLayout();
    Redraw(/*immediate=*/false, nullptr, /*whole=*/true);
    ++m_nLayoutCount;
    m_bNeedsLayout = false;
}

KXSize KXLayoutWnd::GetWindowSizeForPageSize(KXSize pageSize, bool addBorders, bool scale)
{
    KXRect frame = GetNonClientBorders();
    if (scale)
    {
        pageSize = KXUIGlobals::GetScaled(pageSize, kScaleIdealSize);
        frame = KXUIGlobals::GetScaled(frame, kScaleIdealSize);
    }
    const int borders = addBorders ? GetBorderWidth(2) : 0;
    return {pageSize.cx + frame.left + frame.right + borders, pageSize.cy + frame.top + frame.bottom + borders};
}

CLayoutHelper KXLayoutWnd::GetIdealSizeLayoutHelperFixedWidth(int width, bool bare)
{
    const int windowWidth =
        bare ? width : GetWindowSizeForPageSize({width, 0}, /*addBorders=*/true, /*scale=*/false).cx;
    m_sizeIdeal.cx = std::max(m_sizeIdeal.cx, windowWidth);

    const int margin = bare ? 0 : GetBorderWidth();
    CLayoutHelper layout(KXRect(0, 0, width, kEndlessHeight).Moved(margin, margin));
    layout.SetDefaultBorderWidth(GetBorderWidth());
    return layout;
}

int KXLayoutWnd::GetIdealControlHeight(const KXWndPtr& control, int width)
{
    KXWndIdealSizeInfo info{width, -1, KXWndIdealSizeInfo::REQUEST_HEIGHT};
    const int height = control ? control->GetIdealSize(&info).cy : -1;
    return height == -1 ? GetButtonHeight() : height;
}

int KXLayoutWnd::GetIdealControlWidth(const KXWndPtr& control)
{
    KXWndIdealSizeInfo info{-1, -1, KXWndIdealSizeInfo::REQUEST_WIDTH};
    return control ? control->GetIdealSize(&info).cx : -1;
}

void KXLayoutWnd::LayoutControl(const KXWndPtr& control, KXRect rect, bool withAttached)
{
    if (!control)
        return;
    CLayoutHelper layout(rect);
    if (withAttached)
        LayoutAttachedControls(control, layout);
    control->SetWindowPos(layout.GetRemainingRect(), SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
}

void KXLayoutWnd::LayoutControlRemaining(const KXWndPtr& control, CLayoutHelper& layout)
{
    LayoutControl(control, layout.LayoutRemaining());
}

void KXLayoutWnd::LayoutControlInColumn(const KXWndPtr& control, KXRect band, EOversizeModes mode)
{
    if (mode != EOversizeModes::Stretch)
        FitSpan(band.top, band.bottom, GetIdealControlHeight(control, kUnlimitedWidth), mode);
    LayoutControl(control, band);
}

void KXLayoutWnd::LayoutControlLeft(const KXWndPtr& control, CLayoutHelper& layout, int gap, EOversizeModes mode)
{
    if (!control)
        return;
    const KXRect band = layout.LayoutLeft(GetIdealControlWidth(control), CLayoutHelper::kAll, ResolveGap(gap));
    LayoutControlInColumn(control, band, mode);
}

void KXLayoutWnd::LayoutControlRight(const KXWndPtr& control, CLayoutHelper& layout, int gap, EOversizeModes mode)
{
    if (!control)
        return;
    const KXRect band = layout.LayoutRight(GetIdealControlWidth(control), CLayoutHelper::kAll, ResolveGap(gap));
    LayoutControlInColumn(control, band, mode);
}

void KXLayoutWnd::LayoutControlTop(const KXWndPtr& control, CLayoutHelper& layout, int gap, EOversizeModes mode)
{
    const int height = control ? GetIdealControlHeight(control, layout.GetWidth()) : 0;
    KXRect band = height < 1 ? KXRect() : layout.GetTop(height, ResolveGap(gap)).GetRemainingRect();
    if (mode != EOversizeModes::Stretch)
        FitSpan(band.left, band.right, GetIdealControlWidth(control), mode);
    LayoutControl(control, band);
}

void KXLayoutWnd::LayoutControlBottom(const KXWndPtr& control, CLayoutHelper& layout, int gap)
{
    const int height = control ? GetIdealControlHeight(control, layout.GetWidth()) : 0;
    LayoutControl(control, height < 1 ? KXRect() : layout.GetBottom(height, ResolveGap(gap)).GetRemainingRect());
}
