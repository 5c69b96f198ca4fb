#pragma once

#include "platform/RunLoop.h"
#include "platform/xcb/Marker.h"

namespace platform
{

// What a window and the window manager tell each other about its state.
constexpr std::string_view kState = "_NET_WM_STATE";
constexpr std::string_view kStateModal = "_NET_WM_STATE_MODAL";
constexpr std::string_view kStateAbove = "_NET_WM_STATE_ABOVE";
constexpr std::string_view kStateZoomedAcross = "_NET_WM_STATE_MAXIMIZED_HORZ";
constexpr std::string_view kStateZoomedDown = "_NET_WM_STATE_MAXIMIZED_VERT";
constexpr std::string_view kStateFullScreen = "_NET_WM_STATE_FULLSCREEN";

// The state behind a Window, and its dealings with the server and the window manager.
class XWindow
{
public:
    // The open windows, oldest first. The lookups may be made from any thread.
    static std::vector<XWindow*> GetAll();
    static XWindow* FromNumber(int number);
    static XWindow* FromId(xcb_window_t id);
    static int NumberFromId(xcb_window_t id);

    explicit XWindow(Window& window) : m_Window(window) {}

    void Open(const Rect& frame, uint32_t styleMask);
    void Close();

    XWindow& GetTopLevel() { return m_pParent ? m_pParent->GetTopLevel() : *this; }
    // Whether the window manager frames, places and focuses it.
    bool IsManaged() const { return !m_pParent && m_nStyleMask != kBorderless; }
    // Whether the user may change its size, and so maximise it.
    bool IsResizable() const
    {
        return (m_nStyleMask & kResizable) && (~m_nStyleMask & kFixedWidth || ~m_nStyleMask & kFixedHeight);
    }
    bool IsVisibleWithParents() const { return m_bVisible && (!m_pParent || m_pParent->IsVisibleWithParents()); }
    // The innermost visible modal window that it owns, or else itself.
    XWindow& GetModalFront();

    Rect GetFrame() const;
    void SetFrame(const Rect& frame);
    void SetParentAndStyle(XWindow* parent, uint32_t styleMask);
    void Show();
    void Hide();
    void SetShape(int kind, const std::optional<Rect>& shape) const;
    void WriteHints() const;
    void WriteSizeHints() const;
    // Sets one of the flags that the window manager is told about.
    void RequestState(bool& flag, bool value, std::string_view name, std::string_view otherName = {});

    void UpdateTrackingAreas() const;
    void Invalidate(const Rect& area);
    bool NeedsPaint() const { return m_bOnScreen && m_pView && !m_bPainting && !m_rectInvalid.IsEmpty(); }
    void Paint();

    // What the server reports. Each may end with the window deleted.
    void HandleAppearance();
    void HandleDisappearance();
    // Another client destroyed it, as a window manager or a desktop tool may.
    void HandleDestruction();
    void HandleConfigure();
    void HandleStateChange();
    static void HandleMark(int mark);

    Window& m_Window;
    // Null unless open.
    Connection* m_pConnection = nullptr;
    int m_nNumber = 0;
    xcb_window_t m_nId = XCB_NONE;
    View* m_pView = nullptr;
    WindowDelegate* m_pDelegate = nullptr;
    XWindow* m_pParent = nullptr;
    int m_nOwnerNumber = 0;

    uint32_t m_nStyleMask = kBorderless;
    WindowLevel m_Level = WindowLevel::Normal;
    Cursor m_Cursor = Cursor::Arrow;
    Point m_MinimumSize;
    bool m_bVisible = false;
    bool m_bOnScreen = false;
    bool m_bIgnoresMouse = false;
    bool m_bModal = false;
    bool m_bAbove = false;
    bool m_bZoomed = false;
    bool m_bFullScreen = false;
    bool m_bMiniaturized = false;

private:
    Rect GetServerRect() const;
    void WriteStates() const;
    void Present(const std::vector<uint32_t>& pixels, int width, const Rect& area) const;
    void AwaitWindowManager();
    void StopAwaiting();
    void CatchUp();
    void AdoptRect(const Rect& rect);

    // In the parent's content, or on the screen.
    Rect m_Rect;
    Rect m_rectInvalid;
    bool m_bPainting = false;
    // Shared with a paint in progress, during which the window may be resized or deleted.
    std::shared_ptr<std::vector<uint32_t>> m_pPixels;
    // Set while the window manager has yet to deal with a frame or a state that we asked for.
    int m_nAwaitedMark = Marker::kNoMark;
    RunLoop::TimerId m_nAwaitTimer = RunLoop::kNoTimer;
};

} // namespace platform
