/*
 * Exercises the window layer on a test display: styles, placement, messages, timers, modal loops,
 * destruction from inside handlers, scaling and the choice of monitors. The main fixture opens a
 * recording window; tests about events run the pump or advance the clock so that queued work
 * arrives, then read the log with Take. The same recorders serve as windows that vanish during an
 * event, through their reaction hook. The monitor tests open no window and calculate on a made-up
 * pair of monitors.
 */
#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "tests/ui/native/Recorder.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/controls/KXStatic.h"
#include "ui/window/KXMonitor.h"
#include "ui/window/KXUIGlobals.h"
#include "ui/window/KXWndTools.h"
#include "ui/window/mac/Bridge.h"

#include <thread>

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

class NativeWindow : public UiTest
{
protected:
    NativeWindow() { Open(m_Window); }

    RecordingWindow m_Window;
};

TEST(NativeWindowWithoutDisplay, IsNotCreated)
{
    const Host host;
    RecordingWindow window;
    // With no display, creation has to fail cleanly, the scale stays at 1 and the work area is
    // empty.
    EXPECT_FALSE(window.CreateEx(0, L"", L"", WS_CAPTION | WS_VISIBLE, {0, 0, 10, 10}, {}));
    EXPECT_FALSE(window.IsWindow() || window.DestroyWindow());
    EXPECT_EQ(KXUIGlobals::GetScaled(8), 8);
    EXPECT_TRUE(KXMonitor().GetMonitorRect(/*workArea=*/true).IsEmpty());
}

TEST_F(NativeWindow, StylesBecomeTheStyleMask)
{
    constexpr unsigned kFull = WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX;
    // A row holds the extended style, the style and the mask expected. The last two show that a
    // popup or a child gets mask 0 even when frame bits are set.
    for (const auto& [exStyle, style, mask] :
         std::initializer_list<std::array<unsigned, 3>>{{0, kFull, 15},
                                                        {WS_EX_TOOLWINDOW, kFull, 4},
                                                        {0, WS_BORDER, 3},
                                                        {0, WS_POPUP | WS_THICKFRAME, 0},
                                                        {0, WS_CHILD | kFull, 0}})
    {
        RecordingWindow window;
        ASSERT_TRUE(window.CreateEx(exStyle, L"", L"", style, {}, &m_Window));
        EXPECT_EQ(window.GetHwnd()->GetStyleMask(), mask);
        // The window exists by now, so creating it a second time is refused.
        EXPECT_FALSE(window.CreateEx(exStyle, L"", L"", style, {}, &m_Window));
    }
}

TEST_F(NativeWindow, AChildOfAControlIsPlacedClippedAndHiddenWithIt)
{
    RecordingControl& panel = AddRecorder(m_Window, {50, 50, 150, 150});
    RecordingWindow child;
    ASSERT_TRUE(child.CreateEx(0, L"", L"", WS_CHILD, {}, &panel));
    EXPECT_EQ(child.GetHwnd()->GetParent(), m_Window.GetHwnd());
    EXPECT_EQ(child.GetParent(), KXWndPtr(&panel));

    // The panel is 100 wide and the child spans 80 to 120 in it, so 20 of its 40 units remain in
    // the clip. On screen its left edge is 100 for the main window, plus 50 for the panel, plus
    // 80.
    child.SetWindowPos({80, 10, 120, 40}, 0);
    EXPECT_EQ(child.GetWindowRect(), KXRect(230, 160, 270, 190));
    EXPECT_EQ(child.GetClipRect(), KXRect(0, 0, 20, 30));
    // With SWP_NOSIZE the zero right and bottom are ignored: the child keeps its 40 by 30 and now
    // fits inside the panel.
    child.SetWindowPos({10, 10, 0, 0}, SWP_NOSIZE);
    EXPECT_EQ(child.GetParentRect(), KXRect(10, 10, 50, 40));
    EXPECT_FALSE(child.GetIsClipped());

    panel.HideWindow();
    // Asking for the child while its panel is hidden neither shows it nor counts as its first
    // show. That comes once the panel is back, and showing the child again doesn't repeat it.
    child.ShowWindowAdvanced(SW_SHOW);
    EXPECT_FALSE(child.GetHwnd()->IsVisible());
    EXPECT_THAT(child.Take({"first-show"}), IsEmpty());
    panel.ShowWindow(true);
    child.ShowWindow(true);
    child.ShowWindow(true);
    EXPECT_THAT(child.Take({"first-show"}), ElementsAre("first-show"));

    // A new parent leaves the child where it is on screen, so its offset grows by the panel's 50:
    // 10 becomes 60.
    child.SetParent(&m_Window);
    EXPECT_EQ(child.GetParentRect(), KXRect(60, 60, 100, 90));
    // Sticks out of the main window by 20 on the left, yet a child placed directly in a window
    // isn't reported as clipped.
    child.SetWindowPos({-20, 10, 20, 40}, 0);
    EXPECT_FALSE(child.GetIsClipped());
}

TEST_F(NativeWindow, AControlThatHostsOneLaysOutAtEveryPositioning)
{
    const KXRect rect(50, 50, 150, 150);
    RecordingControl& panel = AddRecorder(m_Window, rect);
    RecordingWindow child;
    ASSERT_TRUE(child.CreateEx(0, L"", L"", WS_CHILD, {}, &panel));
    panel.AddControl(&child, /*owned=*/false);
    // The rectangle is the one the panel already has, so the layout can't be put down to a change
    // of size.
    panel.SetWindowPos(rect, 0);
    EXPECT_EQ(panel.GetLayoutCount(), 2);
}

TEST_F(NativeWindow, ABorderlessWindowIsRestoredToWhereItWas)
{
    RecordingControl& panel = AddRecorder(m_Window, {50, 50, 150, 150});
    for (const unsigned style : {WS_POPUP, WS_CHILD})
    {
        RecordingWindow window;
        ASSERT_TRUE(window.CreateEx(0, L"", L"", style, {}, &panel));
        window.SetWindowPos({10, 20, 60, 70}, 0);
        const KXRect normal = window.GetWindowRect();
        // No style bits change here; a mere frame update must not move the window.
        window.ModifyStyle(0, 0, SWP_FRAMECHANGED);
        EXPECT_EQ(window.GetWindowRect(), normal);

        window.ShowWindowAdvanced(SW_SHOWMAXIMIZED);
        EXPECT_TRUE(window.GetHwnd()->IsVisible());
        WINDOWPLACEMENT placement;
        window.GetWindowPlacement(&placement);
        EXPECT_EQ(placement.showCmd, SW_SHOWMAXIMIZED);
        // While maximized, the placement reports the whole display as the normal position. The
        // rectangle to return to is kept elsewhere, as Restore shows next.
        EXPECT_EQ(KXRect(placement.rcNormalPosition), KXRect(0, 0, Display::kWidth, Display::kHeight));
        EXPECT_TRUE(window.Restore());
        EXPECT_EQ(window.GetWindowRect(), normal);
        EXPECT_TRUE(window.Maximize());
    }
}

TEST_F(NativeWindow, MessagesArriveUnsignedInOrderAndNotAfterTheWindowIsGone)
{
    auto doomed = std::make_unique<RecordingWindow>();
    Open(*doomed);
    // Posts from another thread and joins it, so all three messages are queued before one of the
    // windows is deleted.
    std::thread([&] {
        m_Window.PostMessage(WM_KX_END_MODAL, -1, 1LL << 40);
        doomed->PostMessage(1, 0, 0);
        m_Window.PostMessage(0x12345, 1, 2);
    }).join();
    doomed.reset();
    // Sent, not posted, so it is handled at once and its "command" line comes ahead of the
    // messages queued earlier.
    EXPECT_EQ(m_Window.SendMessage(WM_COMMAND, 5, 6), 1);
    Settle();
    // Message numbers are cut to 16 unsigned bits: 0x12345 is 74565, less 65536 gives 9029. 34970
    // would come out negative if it were read as signed. The parameters keep their full 64 bits.
    EXPECT_THAT(m_Window.Take({"message", "command"}),
                ElementsAre("command 5 6", "message 34970 -1 1099511627776", "message 9029 1 2"));
}

TEST_F(NativeWindow, TimersRestartStopAndEndWithTheWindow)
{
    m_Window.SetTimer(7, 100);
    AdvanceClock(60);
    // Setting the same id again starts the interval anew. Of the next 250 ms the timer fires at
    // 100 and 200; without the restart it would have fired three times in the 310 ms.
    m_Window.SetTimer(7, 100);
    AdvanceClock(250);
    EXPECT_THAT(m_Window.Take({"timer"}), ElementsAre("timer 7", "timer 7"));
    // An interval of 0 stops the timer, so KillTimer finds none to stop.
    m_Window.SetTimer(7, 0);
    EXPECT_FALSE(m_Window.KillTimer(7));

    m_Window.SetTimer(8, 10);
    m_Window.DestroyWindow();
    // Timer 8 ends with the window, and timer 9 can't start because the window is already gone.
    m_Window.SetTimer(9, 10);
    AdvanceClock(100);
    EXPECT_THAT(m_Window.Take({"timer"}), IsEmpty());
    EXPECT_FALSE(m_Window.KillTimer(8) || m_Window.KillTimer(9));
}

TEST_F(NativeWindow, AModalLoopEndsWithItsWindowItsFlagOrThePump)
{
    bool stop = false;
    auto dialog = std::make_unique<RecordingWindow>();
    Open(*dialog);
    const KXWndPtr control = &AddRecorder(*dialog, {});
    // Queued before the loop starts and run by it in this order: the dialog must be seen as modal
    // before the next step deletes it.
    Later([&] { EXPECT_TRUE(dialog->GetHwnd()->IsModal()); });
    Later([&] { dialog.reset(); });
    EXPECT_FALSE(KXWndTools::RunModalLoop(stop, dialog.get(), KXWndTools::kNoTimeout));
    // The pointer to the control has become empty as well, since the dialog owned the control and
    // took it along.
    EXPECT_FALSE(control);
    EXPECT_EQ(FindWindows("KXWnd").size(), 1u);

    Later([&] { stop = true; });
    // True means that the flag or the timeout ended the loop; false, that its window went away or
    // the pump quit.
    EXPECT_TRUE(KXWndTools::RunModalLoop(stop, {}, KXWndTools::kNoTimeout));
    stop = false;
    m_Window.SetTimer(1, 1);
    EXPECT_TRUE(KXWndTools::RunModalLoop(stop, &m_Window, 0));
    EXPECT_FALSE(m_Window.GetHwnd()->IsModal());

    Later([] { GetMessagePump()->Quit(); });
    EXPECT_FALSE(KXWndTools::RunModalLoop(stop, &m_Window, KXWndTools::kNoTimeout));
}

TEST_F(NativeWindow, AWrapperOfAForeignWindowNoticesItsEnd)
{
    auto foreign = std::make_unique<NSWindow>(CGRect{1, 2, 3, 4}, platform::kBorderless);
    KXWndPtr wrapper = foreign.get();
    // CGRect holds an origin and a size, KXRect four edges: 1 + 3 gives 4 and 2 + 4 gives 6.
    EXPECT_EQ(wrapper->GetWindowRect(), KXRect(1, 2, 4, 6));
    foreign.reset();
    EXPECT_FALSE(wrapper.IsWindow());
    // Assigning a wrapper to itself must not release the object it holds, even when the window
    // behind it is gone. Its methods still answer, here with an empty rectangle.
    wrapper.Assign(wrapper);
    EXPECT_TRUE(wrapper.IsValid()) << "assigned itself";
    EXPECT_TRUE(wrapper->GetWindowRect().IsEmpty());
    EXPECT_NE(wrapper, KXWndPtr(&AddRecorder(m_Window, {})));
}

// Causes every kind of event, for as long as the window lasts.
void Provoke(const KXWndPtr& window, const KXWndPtr& control, KXWnd& other)
{
    // The order matters: the window has to be shown before it can be clicked, and closing comes
    // last as it may end the window. Moving the focus from the control to the window and then to
    // the other window gives both of them a focus and a blur.
    const std::function<void()> causes[] = {
        [&] {
            window->SetWindowPos({600, 100, 900, 400}, SWP_SHOWWINDOW);
        },
        [&] { control->SetFocus(); },
        [&] { DoubleClick(control); },
        [&] { RightClick(control); },
        [&] {
            // Both deltas are set, so that one event causes a wheel and a tilt.
            platform::Application::PostEvent({.type = platform::EventType::ScrollWheel,
                                              .windowNumber = window.GetHwnd()->GetNumber(),
                                              .location = {20, 20},
                                              .deltaX = 1,
                                              .deltaY = 1});
        },
        [&] { Type(L"a"); },
        [&] {
            window->SetTimer(1, 10);
            control->SetTimer(1, 10);
            AdvanceClock(10);
        },
        [&] { window->PostMessage(1, 0, 0); },
        [&] { window->SetFocus(); },
        [&] { other.SetFocus(); },
        [&] { window->CloseWindow(); },
    };
    for (const auto& cause : causes)
    {
        // Checked before each cause because an earlier one may have ended the window. Settle runs
        // regardless, to let events still queued for a dead window come through.
        if (window.IsWindow())
            cause();
        Settle();
    }
}

TEST_F(NativeWindow, AnyHandlerMayDestroyOrDeleteItsWindow)
{
    const std::vector<std::string> shared = {"down", "up",    "right-down", "right-up", "move",  "wheel", "tilt",
                                             "menu", "offer", "key",        "char",     "focus", "blur",  "timer"};
    const std::vector<std::string> ofWindow = {"size",   "first-show", "paint",   "cursor",
                                               "key-up", "activate",   "message", "close"};
    const auto check = [this](const std::string& fatalKind, bool inControl) {
        for (const bool deletes : {true, false})
        {
            SCOPED_TRACE(fatalKind + (inControl ? " of a control" : "") + (deletes ? ", deleting" : ""));
            auto window = std::make_unique<RecordingWindow>();
            // Created without WS_VISIBLE, so that the first show, the sizing and the painting
            // happen in Provoke, after the reaction is in place.
            ASSERT_TRUE(window->CreateEx(0, L"", L"", WS_CAPTION, {}, {}));
            RecordingControl& control = AddRecorder(*window, {10, 10, 50, 50});
            int calls = 0;
            (inControl ? control.m_React : window->m_React) = [&](const std::string& kind) {
                // Acts on the first event of the kind but counts all of them. The final count of 1
                // thus proves both that the event came and that a destroyed window, whose recorder
                // is still alive, got no further one.
                if (kind == fatalKind && calls++ == 0)
                    deletes ? window.reset() : static_cast<void>(window->DestroyWindow());
            };
            Provoke(window.get(), &control, m_Window);
            EXPECT_EQ(calls, 1);
        }
    };
    for (const auto& kinds : {shared, ofWindow})
    {
        for (const std::string& kind : kinds)
            check(kind, /*inControl=*/false);
    }
    // The kinds in ofWindow are left out here, and clicks are added, which are tried on controls
    // alone.
    for (const auto& kinds : {shared, {"click", "double"}})
    {
        for (const std::string& kind : kinds)
            check(kind, /*inControl=*/true);
    }
    // After all those windows have died, the focus has to be back with the one that remains.
    EXPECT_EQ(KXWnd::GetFocus(/*onlyIfActive=*/false), KXWndPtr(&m_Window));
}

class ScaledWindow : public UiTest
{
protected:
    ScaledWindow() : UiTest({.windowManager = true, .scale = 2}) {}
};

TEST_F(ScaledWindow, ScalesDesignLengthsAndShowsItsControls)
{
    // A design length doubles at scale 2, while one derived from a font comes back unchanged.
    EXPECT_EQ(KXUIGlobals::GetScaled(8, kScaleDesign), 16);
    EXPECT_EQ(KXUIGlobals::GetScaled(8, kScaleFontDerived), 8);

    KXControlsWnd window;
    Open(window, {100, 100, 600, 400});
    const Screenshot blank = TakeScreenshot(&window);
    CLayoutHelper layout(window.GetClientRect().Deflated(16, 16));
    window.LayoutControlTop(window.AddStaticBold(L"Quality", /*divider=*/true), layout);
    const auto check = window.AddCheckbox(L"Verify after encoding", 0);
    window.LayoutControlTop(check, layout);
    window.LayoutControlTop(window.AddButton(L"OK"), layout);
    const Screenshot unchecked = TakeScreenshot(&window);
    Click({check, {8, 16}});
    AdvanceClock(500);
    // Two comparisons: the controls must have changed the blank window, and the click must have
    // changed the look of the checkbox.
    EXPECT_FALSE(unchecked == blank || unchecked == TakeScreenshot(&window));
    Screenshot({60, 40, 600, 420}).Save("scaled-window");
}

class Monitors : public testing::Test
{
protected:
    Host m_Host;
    // Each pair is a monitor and its work area, as origin and size. The first monitor loses a
    // strip of 30 at the top; the second stands to its right and loses nothing.
    KXMonitor m_Monitor{{{{0, 0, 1000, 800}, {0, 30, 1000, 770}}, {{1000, 0, 500, 400}, {1000, 0, 500, 400}}}};
};

TEST_F(Monitors, TheOneThatHoldsMostOfARectangleIsSelected)
{
    // In order: a rectangle on no monitor keeps the selection before it.
    const std::pair<KXRect, int> cases[] = {{{960, 0, 1060, 10}, 1000},
                                            {{5000, 0, 5010, 10}, 1000},
                                            {{950, 0, 1050, 10}, 0},
                                            {{1490, 390, 1600, 500}, 1000},
                                            {{10, 10, 20, 20}, 0}};
    for (const auto& [rect, left] : cases)
    {
        m_Monitor.SetMonitorFromRect(rect);
        EXPECT_EQ(m_Monitor.GetMonitorRect(/*workArea=*/false).left, left) << rect;
    }
    // With two monitors, index 2 is out of range; the call fails and the selection stays as it
    // was.
    EXPECT_FALSE(m_Monitor.SetMonitorFromIndex(2));
    EXPECT_EQ(m_Monitor.GetMonitorRect(/*workArea=*/true), KXRect(0, 30, 1000, 800));
}

TEST_F(Monitors, MenusOpenWhereThereIsRoom)
{
    // Too large for the second monitor: the width is cut to its full 500 and the height to 200,
    // half of its 400.
    EXPECT_EQ(m_Monitor.GetMenuPlacement({1100, 10, 1150, 30}, 900, 900, 50), KXRect(1000, 30, 1500, 230));
    EXPECT_EQ(m_Monitor.GetMenuPlacement({100, 100, 150, 120}, 200, 300, 0), KXRect(100, 120, 300, 420));
    // From 900 a width of 200 would pass the edge at 1000, so the menu lines up with the anchor's
    // right side at 950. Below 700 there is no room for 300 before 800, so it opens above and ends
    // at 680.
    EXPECT_EQ(m_Monitor.GetMenuPlacement({900, 680, 950, 700}, 200, 300, 0), KXRect(750, 380, 950, 680));

    int at = 0, extent = 0, direction = KXMonitor::kLeftwards;
    // Opening above is forbidden, so to stay on the monitor the menu slides up over its anchor:
    // 800 - 300 = 500, at full height.
    m_Monitor.GetMenuPlacementVertical({0, 680, 0, 700}, 300, at, extent, -1, 0, 0, /*allowAbove=*/false,
                                       /*stayOnMonitor=*/true);
    EXPECT_EQ(KXPoint(at, extent), KXPoint(500, 300));
    // Free to be cut, it keeps its place and shrinks instead: it starts 5 above the anchor's
    // bottom, at 695, and gets the 105 left down to 800.
    m_Monitor.GetMenuPlacementVertical({0, 680, 0, 700}, 300, at, extent, -1, 5, 0, /*allowAbove=*/false,
                                       /*stayOnMonitor=*/false);
    EXPECT_EQ(KXPoint(at, extent), KXPoint(695, 105));
    // Going leftwards, the menu ends at the anchor's right side: 650 - 100 = 550. There is room,
    // so the direction is kept.
    m_Monitor.GetMenuPlacementHorizontal({600, 0, 650, 0}, 100, at, extent, direction);
    EXPECT_EQ(KXPoint(at, direction), KXPoint(550, KXMonitor::kLeftwards));
}

} // namespace
