#pragma once

#include "core/services/Geometry.h"
#include "core/services/NativeWindow.h"
#include "ui/window/KXWndPtr.h"

class KXMsg;
class KXString;

// How WindowExists would match; it makes no difference.
enum WINDOWEXISTS_TYPES
{
    WINDOWEXISTS_DEFAULT = 1,
};

class KXWndTools
{
public:
    static constexpr int kNoTimeout = -1;
    static constexpr int kNoKey = -1;
    static constexpr KXPoint kAtMousePosition = {-1, -1};

    // Always null.
    static NSWindow* FindWindow(const wchar_t* className, const wchar_t* title);
    // The newest visible toolkit window of the program of that name, and of that class if one is given.
    static NSWindow* WindowExists(const wchar_t* className, const wchar_t* title, WINDOWEXISTS_TYPES type,
                                  KXWndPtr exclude, int flags, const wchar_t* ownerName);
    // Native windows have no class, which reads "-1", and no text.
    static void StringFromWindowClass(KXString& out, NSWindow* window);
    static void StringFromWindowText(KXString& out, NSWindow* window, int maximumLength);

    // Pumps until `stop` is set or the time has passed (true), or until the pump ends or a given window is gone
    // (false). The time is looked at after each message only.
    static bool RunModalLoop(bool& stop, KXWndPtr window, int timeoutMs);
    // Returns at once.
    static void PumpMessageLoop(KXWndPtr window, unsigned int firstMessage, unsigned int lastMessage, bool* quit);

    // Whether `child` is `parent` or lies below it.
    static bool IsWindowChild(KXWndPtr child, KXWndPtr parent, bool stopAtPopup);
    static bool IsWindowInFocusedApplication(KXWndPtr window);
    // The innermost control or window of the toolkit there.
    static KXWndPtr WindowFromPoint(KXPoint screenPoint);
    // Whether the window should show hover effects for the pointer at this point.
    static bool GetWindowPerformMouseTracking(KXWndPtr window, tagPOINT screenPoint, bool ignoreApplicationFocus);

    // Either output is kNoKey when absent; false when both are. A key with Command held has no character.
    static bool GetMessageKey(const KXMsg* message, int& character, int& keyCode, bool keyUpToo, bool unused);
    static void PointFromMouseCursor(KXPoint& out);
};
