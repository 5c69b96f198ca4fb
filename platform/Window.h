#pragma once

#include "platform/Event.h"
#include "platform/Export.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

class View;
class WindowDelegate;
class XWindow;

// A window with none of these bits is a bare popup that the window manager leaves alone.
enum WindowStyle : uint32_t
{
    kBorderless = 0,
    kTitled = 1 << 0,
    kClosable = 1 << 1,
    kMiniaturizable = 1 << 2,
    kResizable = 1 << 3,
    // With kResizable: the side that the user cannot change.
    kFixedWidth = 1 << 4,
    kFixedHeight = 1 << 5,
};

enum class WindowLevel
{
    Normal,
    // Above other windows. While such a window is the key window, clicks on others leave it so.
    PopUpMenu,
};

enum class Cursor
{
    Arrow,
    IBeam,
    OpenHand,
    ResizeLeftRight,
    ResizeUpDown,
    PointingHand,
};

// A native window, hidden at first. Whatever is set reads back at once, although the window manager acts later and has
// the last word. The frame is that of the content: decorations lie outside it. Main thread only, unless an operation
// says otherwise.
class PLATFORM_API Window
{
public:
    Window(const Rect& frame, uint32_t styleMask);
    virtual ~Window();

    // False when there is no display, and after Close. Nothing else has an effect on such a window.
    bool IsOpen() const;
    // Its children are hidden and left without a parent.
    void Close();
    // Closes it if the delegate agrees.
    void PerformClose();

    // Above 0, and never used again in this process.
    int GetNumber() const;
    // The id under which other programs know the window.
    uint32_t GetDisplayId() const;

    // Any thread. Null unless an open window has the number.
    static Window* FromNumber(int number);
    // Any thread. The topmost window that takes the mouse at a point of the screen.
    static constexpr int kNoWindow = 0;
    static constexpr int kForeignWindow = -1;
    static int GetNumberAtPoint(Point point);
    // The visible windows of this process, oldest first.
    static std::vector<int> GetVisibleNumbers();

    // Neither is owned; both may be null.
    void SetView(View* view);
    View* GetView() const;
    void SetDelegate(WindowDelegate* delegate);

    void SetTitle(const std::string& title);
    void SetStyleMask(uint32_t styleMask);
    uint32_t GetStyleMask() const;
    void SetLevel(WindowLevel level);
    void SetCursor(Cursor cursor);
    Cursor GetCursor() const;
    // The mouse then reaches whatever lies beneath.
    void SetIgnoresMouseEvents(bool ignores);
    bool GetIgnoresMouseEvents() const;
    // While a window captures, every mouse event and every key goes to it, wherever the pointer is and whichever window
    // has the keyboard; not even the event filter sees its keys. Hiding or closing it ends the capture.
    void SetCapture(bool capture);
    bool HasCapture() const;
    // Cuts the window to a part of its content.
    void SetShape(const std::optional<Rect>& shape);

    // In screen coordinates. A new size reaches the delegate before SetFrame returns.
    void SetFrame(const Rect& frame);
    Rect GetFrame() const;
    void SetMinimumSize(int width, int height);
    // A window that the user cannot resize is never zoomed.
    void SetZoomed(bool zoomed);
    bool IsZoomed() const;
    bool IsMiniaturized() const;
    void SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;

    // A child lies inside its parent and moves and hides with it. It keeps its place on the screen through this call.
    void SetParent(Window* parent);
    Window* GetParent() const;
    // A window stays above its owner.
    void SetOwner(Window* owner);
    // The owner of a visible modal window hands the keyboard on to it, gets no input and cannot be closed by the user.
    void SetModal(bool modal);
    bool IsModal() const;

    // Shows it in front of its siblings, without making it the key window.
    void OrderFront();
    void OrderOut();
    bool IsVisible() const;
    // Visible, and the display has got as far as showing it.
    bool IsOnScreen() const;
    // Takes the keyboard from another program only for a window that has yet to appear.
    void MakeKey();

    // Requests are merged and painted when the run loop has a pause.
    void Invalidate(const Rect& area);
    // Paints what is invalid now.
    void DisplayIfNeeded();

    virtual bool CanBecomeKeyWindow() const { return true; }
    // Whether a click makes it the key window.
    virtual bool CanBecomeMainWindow() const { return true; }
    virtual void KeyDown(const Event&) {}
    virtual void KeyUp(const Event&) {}

private:
    const std::unique_ptr<XWindow> m_pNative;
};

} // namespace platform
