#include "ui/window/KXMonitor.h"

#include "core/app/Platform.h"
#include "core/text/KXString.h"
#include "ui/window/mac/Bridge.h"

#include <algorithm>
#include <climits>

namespace
{

double Area(const KXRect& rect)
{
    return static_cast<double>(rect.Width()) * rect.Height();
}

void ReportMonitor(const wchar_t* how, int index)
{
    KXString line;
    line.Format(L"VQ window is %s on monitor %d\n", how, index);
    OutputDebugString(line);
}

} // namespace

KXMonitor::KXMonitor(int index)
{
    UpdateInfo();
    SetMonitorFromIndex(index);
}

KXMonitor::KXMonitor(std::vector<platform::Screen> screens) : m_aryScreens(std::move(screens)) {}

bool KXMonitor::UpdateInfo()
{
    m_nSelected = 0;
    m_aryScreens = platform::Screen::GetScreens();
    return true;
}

bool KXMonitor::SetMonitorFromIndex(int index)
{
    if (index < 0 || index >= GetNumberMonitors())
        return false;
    m_nSelected = index;
    return true;
}

bool KXMonitor::SetMonitorFromPoint(KXPoint point, unsigned int flags)
{
    return SetMonitorFromRect({point, KXSize(1, 1)}, flags);
}

bool KXMonitor::SetMonitorFromRect(KXRect rect, unsigned int)
{
    const auto selectFirst = [this](auto matches) {
        const auto found = std::find_if(m_aryScreens.begin(), m_aryScreens.end(), [&](const platform::Screen& screen) {
            return matches(RectFromPlatform(screen.frame, ECoordinateModes::Monitor));
        });
        return SetMonitorFromIndex(static_cast<int>(found - m_aryScreens.begin()));
    };

    if (selectFirst([&](const KXRect& frame) { return frame.Contains(rect); }))
        return true;
    if (selectFirst([&](const KXRect& frame) { return Area(frame.Intersected(rect)) >= Area(rect) / 2; }))
        ReportMonitor(L"mainly", m_nSelected);
    else if (selectFirst([&](const KXRect& frame) { return frame.Intersects(rect); }))
        ReportMonitor(L"partially", m_nSelected);
    else
        return false;
    return true;
}

KXRect KXMonitor::GetMonitorRect(bool workArea) const
{
    if (m_aryScreens.empty())
        return {};
    const platform::Screen& screen = m_aryScreens[m_nSelected];
    return RectFromPlatform(workArea ? screen.visibleFrame : screen.frame, ECoordinateModes::Monitor);
}

float KXMonitor::GetMonitorHeight() const
{
    return m_aryScreens.empty() ? 0 : static_cast<float>(m_aryScreens[m_nSelected].frame.height);
}

KXRect KXMonitor::GetMenuPlacement(KXRect anchor, int width, int height, int maxPercent)
{
    SetMonitorFromPoint(anchor.TopLeft());
    KXPoint at;
    KXSize size;
    int direction = kRightwards;
    GetMenuPlacementVertical(anchor, height, at.y, size.cy, /*maxHeight=*/-1, /*offset=*/0, maxPercent,
                             /*allowAbove=*/true, /*stayOnMonitor=*/true);
    GetMenuPlacementHorizontal(anchor, width, at.x, size.cx, direction);
    return {at, size};
}

bool KXMonitor::GetMenuPlacementVertical(KXRect anchor, int height, int& y, int& h, int maxHeight, int offset,
                                         int maxPercent, bool allowAbove, bool stayOnMonitor) const
{
    const KXRect frame = GetMonitorRect(/*workArea=*/false);
    h = std::min(height, maxHeight > 0 ? maxHeight : INT_MAX);
    if (maxPercent > 0)
        h = std::min(h, frame.Height() * maxPercent / 100);

    const int spaceBelow = frame.bottom - anchor.bottom, overflow = h - spaceBelow;
    if (allowAbove && overflow > 0 && anchor.bottom - frame.top > spaceBelow)
    {
        y = std::max(anchor.top - h + offset, frame.top);
        h = std::min(h, (stayOnMonitor ? frame.bottom : anchor.top) - y);
    }
    else
    {
        y = std::max(anchor.bottom - (stayOnMonitor ? std::max(overflow, 0) : 0) - offset, frame.top);
        h = std::min(h, frame.bottom - y);
    }
    return true;
}

bool KXMonitor::GetMenuPlacementHorizontal(KXRect anchor, int width, int& x, int& w, int& direction) const
{
    const KXRect frame = GetMonitorRect(/*workArea=*/false);
    w = std::min(frame.Width(), width);
    const bool moreRoomLeft = anchor.right - frame.left > frame.right - anchor.left;
    direction = moreRoomLeft && (direction < 0 || anchor.left + w > frame.right) ? kLeftwards : kRightwards;
    x = direction == kLeftwards ? std::clamp(anchor.right, frame.left, frame.right) - w
                                : std::clamp(anchor.left, frame.left, frame.right);
    x = std::max(std::min(x, frame.right - w), frame.left);
    return true;
}
