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

// The content of a window: it paints it and takes its mouse events. Any operation may close and delete the window.
class View
{
public:
    virtual ~View() = default;

    // The surface has the window's size and the pixels of the last paint; `dirty` goes to the screen afterwards.
    virtual void DrawRect(Surface& surface, const Rect& dirty) = 0;
    virtual void HandleMouseEvent(const Event& event) = 0;
    // Whether a left click that makes the window the key window is also delivered.
    virtual bool AcceptsFirstMouse() const { return true; }

    // The entry points of a drop. The display's own drags are not taken.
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
