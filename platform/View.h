#pragma once

#include "platform/Event.h"
#include "platform/Surface.h"

namespace platform
{

struct Pasteboard;

enum DragOperation : uint64_t
{
    kDragOperationNone = 0,
    kDragOperationCopy = 1,
    kDragOperationLink = 2,
    kDragOperationMove = 16,
};

struct DraggingInfo
{
    Pasteboard* pasteboard = nullptr;
    // The DragOperation bits that the source allows.
    uint64_t sourceOperations = kDragOperationNone;
};

enum class DraggingContext
{
    OutsideApplication,
    WithinApplication,
};

// The content of a window: it paints it and takes its mouse events. Painting, an event and a drop may delete both.
class View
{
public:
    virtual ~View() = default;

    // The surface has the window's size and the pixels of the last paint; `dirty` goes to the screen afterwards.
    virtual void DrawRect(Surface& surface, const Rect& dirty) = 0;
    virtual void HandleMouseEvent(const Event& event) = 0;
    // Whether a left click that makes the window the key window is also delivered.
    virtual bool AcceptsFirstMouse() const { return true; }

    // Called when the view is put into a window, and whenever that changes its size.
    virtual void UpdateTrackingAreas(const Rect& /*bounds*/) {}
    // Plain moves and cursor updates are delivered only where this holds; drags are, anywhere.
    virtual bool TracksMouseAt(Point) const { return true; }

    // The entry points of dragging and dropping. The display's own drags are not taken.
    virtual DragOperation GetSourceOperations(DraggingContext) const { return kDragOperationNone; }
    // Whether a drop where the pointer is would go anywhere. Elsewhere a drag is refused without reading its data, and
    // the other entry points are not called.
    virtual bool HasDropDestination() const { return false; }
    virtual bool WantsPeriodicDraggingUpdates() const { return false; }
    virtual DragOperation DraggingEntered(const DraggingInfo&) { return kDragOperationNone; }
    virtual DragOperation DraggingUpdated(const DraggingInfo&) { return kDragOperationNone; }
    virtual bool PrepareForDragOperation(const DraggingInfo&) { return false; }
    virtual bool PerformDragOperation(const DraggingInfo&) { return false; }
};

// Either operation may close and delete the window.
class WindowDelegate
{
public:
    virtual ~WindowDelegate() = default;

    virtual void WindowDidResize() = 0;
    virtual bool WindowShouldClose() = 0;
};

} // namespace platform
