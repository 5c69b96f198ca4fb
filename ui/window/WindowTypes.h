/*
 * Supplies plain records and constants, with no behaviour beyond one comparison and one size
 * check. Styles and SWP_ flags are bits to be combined, while messages, show commands, cursor ids
 * and timer ids are single values to be compared. KXMsg produces some of the messages from native
 * events, and the Mac view and window use the cursor ids, the wheel notch and the size code when
 * they deal with a window object's handlers.
 */
#pragma once

// The Win32-shaped vocabulary of the toolkit: records, messages, styles, show commands and cursors.

#include "core/services/Geometry.h"

struct HDC__;

// Height comes before width and y before x, so a positional initializer has to follow that order.
// The style is an int here: WS_POPUP makes it negative, and it should be tested with a mask, not
// by its sign.
struct tagCREATESTRUCTW
{
    void* lpCreateParams;
    void* hInstance;
    void* hMenu;
    void* hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    int style;
    const wchar_t* lpszName;
    const wchar_t* lpszClass;
    unsigned dwExStyle;
};
using CREATESTRUCTW = tagCREATESTRUCTW;

struct tagWINDOWPOS
{
    void* hwnd;
    void* hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    unsigned flags;
};
using WINDOWPOS = tagWINDOWPOS;

struct tagMINMAXINFO
{
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
using MINMAXINFO = tagMINMAXINFO;

struct tagNCCALCSIZE_PARAMS
{
    RECT rgrc[3];
    WINDOWPOS* lppos;
};
using NCCALCSIZE_PARAMS = tagNCCALCSIZE_PARAMS;

struct tagNMHDR
{
    void* hwndFrom;
    unsigned long long idFrom;
    unsigned code;
};
using NMHDR = tagNMHDR;

struct tagWINDOWPLACEMENT
{
    unsigned length;
    unsigned flags;
    unsigned showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
using WINDOWPLACEMENT = tagWINDOWPLACEMENT;
// Three numbers of 4 bytes, two points of 8 and a rectangle of 16 make 12 + 16 + 16 = 44. Adding,
// widening or reordering members would make placements already stored unreadable, and a mere
// reordering would pass this check.
static_assert(sizeof(WINDOWPLACEMENT) == 44, "placements are stored in the settings as they are");

struct tagSCROLLINFO
{
    unsigned cbSize;
    unsigned fMask;
    int nMin;
    int nMax;
    unsigned nPage;
    int nPos;
    int nTrackPos;

    // Compares every member, cbSize and fMask included, so two records with the same range and
    // position still differ if their masks do.
    bool operator==(const tagSCROLLINFO&) const = default;
};
using SCROLLINFO = tagSCROLLINFO;
// 0x01 range, 0x02 page, 0x04 position and 0x10 track position; bit 0x08 is not part of it.
constexpr unsigned SIF_ALL = 0x17;

enum WINDOW_MESSAGES : unsigned
{
    WM_ENABLE = 0x000A,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_COMMAND = 0x0111,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_CHANGECBCHAIN = 0x030D,

    // The toolkit's own.
    WM_KX_HOST_COMMAND = 0x83E8,
    WM_KX_HOST_PAINT_REQUEST = 0x8835,
    WM_KX_GET_WINDOW_OBJECT = 0x8898,
    WM_KX_PAINT_REQUEST = 0x8899,
    WM_KX_END_MODAL = 0x889A,
    WM_KX_OK = 0x889B,
    WM_KX_CANCEL = 0x889C,
};

constexpr unsigned WS_POPUP = 0x80000000;
constexpr unsigned WS_CHILD = 0x40000000;
constexpr unsigned WS_VISIBLE = 0x10000000;
constexpr unsigned WS_DISABLED = 0x08000000;
constexpr unsigned WS_CLIPSIBLINGS = 0x04000000;
constexpr unsigned WS_CLIPCHILDREN = 0x02000000;
constexpr unsigned WS_BORDER = 0x00800000;
constexpr unsigned WS_DLGFRAME = 0x00400000;
// Two bits, 0x00C00000. A window with only a border has one of them, so a test for a caption must
// compare the masked value with WS_CAPTION, not with zero.
constexpr unsigned WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr unsigned WS_SYSMENU = 0x00080000;
constexpr unsigned WS_THICKFRAME = 0x00040000;
constexpr unsigned WS_MINIMIZEBOX = 0x00020000;
constexpr unsigned WS_MAXIMIZEBOX = 0x00010000;
// This and WS_TABSTOP share their bits with the minimize and maximize boxes. Which meaning holds
// depends on whether the style belongs to a control or to a top-level window.
constexpr unsigned WS_GROUP = 0x00020000;
constexpr unsigned WS_TABSTOP = 0x00010000;

// Extended styles belong in dwExStyle. Their bits overlap the plain ones: WS_EX_APPWINDOW equals
// WS_THICKFRAME.
constexpr unsigned WS_EX_DLGMODALFRAME = 0x00000001;
constexpr unsigned WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr unsigned WS_EX_TOPMOST = 0x00000008;
constexpr unsigned WS_EX_TRANSPARENT = 0x00000020;
constexpr unsigned WS_EX_TOOLWINDOW = 0x00000080;
constexpr unsigned WS_EX_CONTROLPARENT = 0x00010000;
constexpr unsigned WS_EX_APPWINDOW = 0x00040000;
constexpr unsigned WS_EX_LAYERED = 0x00080000;
constexpr unsigned WS_EX_NOACTIVATE = 0x08000000;

// Commands of ShowWindowAdvanced.
constexpr int SW_HIDE = 0;
// Values, not bits: 3 is SW_SHOWMAXIMIZED and not a mix of 1 and 2.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// Flags of SetWindowPos; the SWP_KX_ ones are the toolkit's own.
constexpr int SWP_NOSIZE = 0x01;
constexpr int SWP_NOMOVE = 0x02;
constexpr int SWP_NOZORDER = 0x04;
constexpr int SWP_NOREDRAW = 0x08;
constexpr int SWP_NOACTIVATE = 0x10;
constexpr int SWP_FRAMECHANGED = 0x20;
constexpr int SWP_SHOWWINDOW = 0x40;
constexpr int SWP_HIDEWINDOW = 0x80;
// These start far above the standard flags, so both kinds fit together in one int.
constexpr int SWP_KX_TOP = 0x01000000;
constexpr int SWP_KX_TOPMOST = 0x02000000;
constexpr int SWP_KX_NOTOPMOST = 0x04000000;
constexpr int SWP_KX_FULLSCREEN = 0x40000000;

// The first argument of OnSize and of OnActivate.
constexpr unsigned SIZE_RESTORED = 0;
constexpr unsigned WA_INACTIVE = 0;
constexpr unsigned WA_ACTIVE = 1;

// Answers of OnGetCursor.
constexpr int kNoCursor = 0;
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_HAND = 32649;

// One notch of the mouse wheel.
constexpr int WHEEL_DELTA = 120;

// The class names that dialogs and menu windows are created with.
inline constexpr wchar_t kPopupWindowClass[] = L"Orvane Popup Class";
inline constexpr wchar_t kMenuWindowClass[] = L"Orvane Menu Class";

// Timers of the base classes. Ids are private to a window, so a class numbers its own timers outside 5000 to 6999.
enum WINDOW_TIMERS : unsigned
{
    TIMER_MOUSE_LEAVE = 5000,
    TIMER_ANIMATION = 5001,
    TIMER_RELEASE_DRAW_BUFFER = 5002,
    TIMER_SHOW_HOVER_MENU = 5003,
    TIMER_HIDE_HOVER_MENU = 5004,
    TIMER_BUTTON_HOLD_DOWN = 5005,
    TIMER_POPUP_FOREGROUND = 5006,
    // A block of 1000 ids, both ends included, kept apart from the fixed timers above.
    TIMER_FIRST_LENT = 6000,
    TIMER_LAST_LENT = 6999,
};
