#pragma once

#include "core/services/Geometry.h"
#include "platform/Screen.h"

// The monitors as they were when it was made, one of them selected, and the placing of popups on that one.
class KXMonitor
{
public:
    static constexpr int kMainMonitor = -1;
    // The flag that callers pass when selecting; no flag makes a difference.
    static constexpr unsigned int kDefaultToNearest = 2;
    static constexpr int kRightwards = 1;
    static constexpr int kLeftwards = -1;

    // An index that is out of range selects the main monitor.
    explicit KXMonitor(int index = kMainMonitor);
    explicit KXMonitor(std::vector<platform::Screen> screens);

    bool UpdateInfo();
    int GetNumberMonitors() const { return static_cast<int>(m_aryScreens.size()); }

    // All leave the selection as it is, and answer false, when there is no such monitor.
    bool SetMonitorFromIndex(int index);
    bool SetMonitorFromPoint(KXPoint point, unsigned int flags = kDefaultToNearest);
    // The first that holds all of the rectangle, else half of it, else any of it.
    bool SetMonitorFromRect(KXRect rect, unsigned int flags = kDefaultToNearest);

    // Empty without a monitor.
    KXRect GetMonitorRect(bool workArea) const;
    float GetMonitorHeight() const;

    // Selects the anchor's monitor and places a popup below the anchor, or above where there is more room.
    KXRect GetMenuPlacement(KXRect anchor, int width, int height, int maxPercent);
    // `maxHeight` and `maxPercent` (of the monitor) limit the height when positive; `offset` overlaps the anchor.
    bool GetMenuPlacementVertical(KXRect anchor, int height, int& y, int& h, int maxHeight, int offset, int maxPercent,
                                  bool allowAbove, bool stayOnMonitor) const;
    // `direction` goes in as the wish and comes back as the outcome.
    bool GetMenuPlacementHorizontal(KXRect anchor, int width, int& x, int& w, int& direction) const;

private:
    int m_nSelected = 0;
    std::vector<platform::Screen> m_aryScreens;
};
