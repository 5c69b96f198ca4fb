/*
 * Declares the view that KXNSWindow creates when the window object supplies none of its own. Its
 * only state is the window that it reports to and the area in which plain moves are tracked.
 */
#pragma once

#include "platform/View.h"

#include <optional>

class KXSystemWnd;

// Turns painting, the mouse and drops into calls on a window object's handlers.
class KXNSView final : public platform::View
{
public:
    explicit KXNSView(KXSystemWnd& window) : m_pWindow(&window) {}

    void DrawRect(platform::Surface& surface, const platform::Rect& dirty) override;
    void HandleMouseEvent(const platform::Event& event) override;
    bool AcceptsFirstMouse() const override;

    void SetMouseTracking(const platform::Rect& area) { m_pTrackingArea = area; }
    void ReleaseMouseTracking() { m_pTrackingArea.reset(); }
    // Sets the area again, so a release lasts only until the next update of the bounds.
    void UpdateTrackingAreas(const platform::Rect& bounds) override { SetMouseTracking(bounds); }
    bool TracksMouseAt(platform::Point point) const override
    {
        return m_pTrackingArea && m_pTrackingArea->Contains(point);
    }

    platform::DragOperation GetSourceOperations(platform::DraggingContext context) const override;
    // Updates continue while the pointer rests, which lets a handler change its answer without a
    // move.
    bool WantsPeriodicDraggingUpdates() const override { return true; }
    bool HasDropDestination() const override;
    platform::DragOperation DraggingEntered(const platform::DraggingInfo& info) override;
    platform::DragOperation DraggingUpdated(const platform::DraggingInfo& info) override;
    bool PrepareForDragOperation(const platform::DraggingInfo& info) override;
    bool PerformDragOperation(const platform::DraggingInfo& info) override;

private:
    // Not owned. It is used without a null check, so the window object must outlive every call to
    // the view.
    KXSystemWnd* const m_pWindow;
    // Where plain moves are reported: the view's bounds, or none once released.
    std::optional<platform::Rect> m_pTrackingArea;
};
