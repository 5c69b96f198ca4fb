/*
 * Answers questions about the display through the shared Connection: monitor frames with their
 * usable parts, the scale, a copy of the pixels on screen and the state of the screen saver.
 * GetScreens builds its list from the RandR monitors, falls back to the root window's rectangle,
 * and cuts the frames to the work area that the window manager publishes. Without a connection the
 * methods return an empty or neutral result.
 */
#include "platform/Screen.h"

#include "platform/RunLoop.h"
#include "platform/xcb/Connection.h"

#include <algorithm>

#include <cstring>
#include <xcb/randr.h>

namespace platform
{
namespace
{

// The server's own idea of its size may have changed since we connected.
Rect GetRootRect(const Connection& connection)
{
    const auto root = connection.Ask(xcb_get_geometry, xcb_get_geometry_reply, connection.GetRoot());
    return root ? Rect{0, 0, root->width, root->height} : Rect();
}

std::vector<Rect> GetMonitorFrames(const Connection& connection)
{
    std::vector<Rect> frames;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return frames;
    const auto monitors =
        connection.Ask(xcb_randr_get_monitors, xcb_randr_get_monitors_reply, connection.GetRoot(), true);
    if (!monitors)
        return frames;
    for (auto each = xcb_randr_get_monitors_monitors_iterator(monitors.get()); each.rem;
         xcb_randr_monitor_info_next(&each))
    {
        const xcb_randr_monitor_info_t& monitor = *each.data;
        // The primary monitor goes in front and so becomes the first Screen: A, B (primary), C
        // comes out as B, A, C.
        frames.insert(monitor.primary ? frames.begin() : frames.end(),
                      {monitor.x, monitor.y, monitor.width, monitor.height});
    }
    return frames;
}

Rect GetWorkArea(Connection& connection)
{
    const std::vector<uint32_t> words =
        connection.GetProperty(connection.GetRoot(), connection.Atom("_NET_WORKAREA")).Words();
    // The property has four numbers for each virtual desktop, of which the first four are read.
    // With fewer, the empty result makes GetScreens use whole frames.
    if (words.size() < 4)
        return {};
    return {static_cast<int16_t>(words[0]), static_cast<int16_t>(words[1]), static_cast<uint16_t>(words[2]),
            static_cast<uint16_t>(words[3])};
}

} // namespace

std::vector<Screen> Screen::GetScreens()
{
    Connection* connection = Connection::Get();
    if (!connection)
        return {};
    std::vector<Rect> frames = GetMonitorFrames(*connection);
    if (frames.empty())
        frames.push_back(GetRootRect(*connection));

    const Rect workArea = GetWorkArea(*connection);
    std::vector<Screen> screens;
    for (const Rect& frame : frames)
    {
        // A frame of 1280x1024 at (1920, 0) and a work area of 3200x1053 at (0, 27) give 1280x997
        // at (1920, 27).
        const Rect visible = frame.Intersection(workArea);
        screens.push_back({frame, visible.IsEmpty() ? frame : visible});
    }
    return screens;
}

double Screen::GetScale()
{
    const Connection* connection = Connection::Get();
    return connection ? connection->GetScale() : 1;
}

bool Screen::Capture(Point origin, const Surface& surface)
{
    const Connection* connection = Connection::Get();
    if (!connection)
        return false;
    // X refuses to read outside the root window, so the area is clipped first; the surface keeps
    // its old pixels beyond it.
    const Rect area = GetRootRect(*connection).Intersection({origin.x, origin.y, surface.width, surface.height});
    if (area.IsEmpty())
        return false;
    const auto image = connection->Ask(xcb_get_image, xcb_get_image_reply, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                       connection->GetRoot(), area.x, area.y, area.width, area.height, UINT32_MAX);
    const size_t rowBytes = area.width * sizeof(uint32_t);
    if (!image || static_cast<size_t>(xcb_get_image_data_length(image.get())) < rowBytes * area.height)
        return false;

    constexpr uint32_t kOpaque = 0xFF000000;
    for (int y = 0; y < area.height; ++y)
    {
        // The stride is in bytes, the pointer in pixels. With the origin at (-10, -5) the first
        // row copied is row 5 of the surface, from column 10.
        uint32_t* row =
            surface.pixels + (area.y - origin.y + y) * (surface.stride / sizeof(uint32_t)) + (area.x - origin.x);
        std::memcpy(row, xcb_get_image_data(image.get()) + y * rowBytes, rowBytes);
        for (int x = 0; x < area.width; ++x)
            row[x] |= kOpaque;
    }
    return true;
}

bool Screen::IsScreenSaverOn()
{
    const Connection* connection = Connection::GetExisting();
    return connection && connection->IsScreenSaverOn();
}

std::optional<int64_t> Screen::GetTimeSinceScreenSaver()
{
    const Connection* connection = Connection::GetExisting();
    if (!connection)
        return std::nullopt;
    if (connection->IsScreenSaverOn())
        return 0;
    const std::optional<int64_t> end = connection->GetScreenSaverEnd();
    // With the clock at 5000, an end at 4200 gives 800, and an end at 5200 gives 0 rather than a
    // negative time.
    return end ? std::optional(std::max<int64_t>(RunLoop::Now() - *end, 0)) : std::nullopt;
}

} // namespace platform
