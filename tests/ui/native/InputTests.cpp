/*
 * Drives windows and controls with input and checks what reaches them. Tests on Input send events
 * from inside the program, while those on RealInput run under a window manager and use xdotool,
 * xclip and other X programs, or DragSource for drags. Both start from one window whose recording
 * controls note events as short texts; a test acts, lets the loop run, and compares the notes that
 * Take returns. What other programs do arrives at no fixed time, which is why PumpUntil waits for
 * a condition.
 */
#include "platform/Application.h"
#include "platform/Pasteboard.h"
#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestWindows.h"
#include "tests/ui/native/DragSource.h"
#include "tests/ui/native/Recorder.h"
#include "ui/edit/KXEditCtrl.h"
#include "ui/report/KXListReportCtrl.h"
#include "ui/window/CClipboardHelper.h"
#include "ui/window/IKXDropHandler.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXSendInput.h"
#include "ui/window/KXWndTools.h"
#include "ui/window/mac/KXMsg.h"
#include "ui/window/mac/KXNSView.h"
#include "ui/window/mac/KXNSWindow.h"

#include <climits>
#include <thread>

using namespace test;
using platform::EventType;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace
{

// A window at (100, 100) with a control at (20, 20), and another inside a panel, at (110, 110) of the window.
class Input : public UiTest
{
protected:
    explicit Input(DisplayOptions options = {}) : UiTest(options)
    {
        Open(m_Window);
        m_pOuter = &AddRecorder(m_Window, {20, 20, 80, 50});
        m_pPanel = &AddRecorder(m_Window, {100, 100, 300, 250});
        // On the screen the panel starts at (200, 200) and the inner control at (210, 210), which
        // is what the tests' fixed points count from.
        m_pInner = &AddRecorder(*m_pPanel, {10, 10, 90, 40});
        m_pOuter->SetTabStop(true);
        m_pInner->SetTabStop(true);
        Settle();
    }

    RecordingWindow m_Window;
    RecordingControl* m_pOuter;
    RecordingControl* m_pPanel;
    RecordingControl* m_pInner;
};

class RealInput : public Input
{
protected:
    RealInput() : Input({.windowManager = true}) {}

    // Runs the actions and pumps until the control has noted lastKind count times. The hook goes
    // in before the actions, as events may arrive while they run, and passes each kind on to the
    // reaction that was there. It refers to locals, so the old reaction has to be back before this
    // returns.
    void UseMouse(const std::string& actions, RecordingControl& control, const std::string& lastKind, int count = 1)
    {
        const auto earlier = control.m_React;
        control.m_React = [&](const std::string& kind) {
            count -= kind == lastKind;
            if (earlier)
                earlier(kind);
        };
        Xdotool(actions);
        EXPECT_TRUE(PumpUntil([&] { return count <= 0; }));
        control.m_React = earlier;
    }
};

TEST_F(RealInput, TheMouseReachesANestedControl)
{
    // The point is (5, 7) in the inner control. Both presses end in an "up", so two are awaited,
    // though the second click is noted as "double".
    UseMouse("mousemove 215 217 click --repeat 2 --delay 1 1", *m_pInner, "up", 2);
    EXPECT_THAT(m_pInner->Take({"click", "double"}), ElementsAre("click (5, 7)", "double"));

    // X reports the wheel as buttons: 4 is up, 5 down and 7 sideways. The menu gets a point of the
    // screen, while the clicks get one of the control.
    UseMouse("click 4 click 5 click 7 click 3", *m_pInner, "menu");
    EXPECT_THAT(m_pInner->Take({"wheel", "tilt", "right-up", "menu"}),
                ElementsAre("wheel 120", "wheel -120", "tilt 120", "right-up", "menu (215, 217)"));
    EXPECT_THAT(m_Window.Take({"click", "double"}), IsEmpty());
}

TEST_F(RealInput, ADragGoesOnOutsideTheWindow)
{
    // The capture is what brings the moves and the release outside the window to this control.
    // UseMouse keeps this reaction working under its own.
    m_pInner->m_React = [this](const std::string& kind) {
        if (kind == "down")
            m_pInner->SetCapture();
    };
    UseMouse("mousemove 215 215 mousedown 1", *m_pInner, "down");
    EXPECT_TRUE(KXKeyboard::GetKeyPressed(kKeyLeftMouseButton));
    m_pInner->Take({});
    UseMouse("mousemove 10 900 mouseup 1", *m_pInner, "up");
    // This is (10, 900) less the control's (210, 210). The release is noted, but makes no click as
    // it lies outside the control.
    EXPECT_THAT(m_pInner->Take({"move", "up", "click"}), ElementsAre("move (-200, 690)", "up (-200, 690)"));
    EXPECT_EQ(KXMousePoint(), KXPoint(10, 900));
}

// Notes what a drag brings; refuses text that says "no".
struct DropRecorder : IKXDropHandler
{
    bool OnDrop(const KXDropInfo& info, KXPoint point) override
    {
        dropped = *info.m_pPasteboard;
        droppedAt = point;
        return true;
    }
    int OnDragOver(const KXDropInfo& info, KXPoint) override
    {
        ++overs;
        return info.m_pPasteboard->text == "no" ? DROP_NONE : DROP_COPY;
    }
    void OnDragEnter() override { ++enters; }

    int enters = 0;
    int overs = 0;
    std::optional<platform::Pasteboard> dropped;
    KXPoint droppedAt;
};

TEST_F(RealInput, AnotherProgramDropsFileNamesALinkOrText)
{
    struct Case
    {
        std::map<std::string, std::string> offers;
        std::vector<std::string> fileNames;
        std::string url;
        std::string text;
        size_t pieceSize = SIZE_MAX;
    };
    // Sent in pieces, which arrive through the loop.
    std::string longList;
    std::vector<std::string> manyNames;
    // The list comes to 73890 bytes, so in pieces of 4096 it takes 18 full ones, one of 162 and
    // the empty one that ends it.
    for (int index = 0; index < 3000; ++index)
    {
        manyNames.push_back("/music/" + std::to_string(index) + ".flac");
        longList += "file://" + manyNames.back() + "\r\n";
    }
    // UTF-16 in little-endian order: the address, a line break and a title. The length is given
    // since the first zero byte would end the string: 13 characters make 26 bytes.
    const std::string wideLink("h\0t\0t\0p\0:\0/\0/\0a\0.\0b\0/\0\n\0T\0", 26);
    // In the first case the escapes are decoded, the line with # is skipped, localhost counts as
    // this machine, and the file on another host is dropped, while the web address becomes the
    // link. In the second, the four types are more than XdndEnter holds, and the link's type sorts
    // last, so it is found only through XdndTypeList; UTF8_STRING wins over the older kinds. In
    // the last ones the byte E9 alone is not valid UTF-8 and is read as Latin-1, but "café" in
    // UTF-8 is kept.
    const Case cases[] = {
        {{{"text/uri-list", "file:///music/a%20b%C3%BC.flac\r\n# one\r\nfile://localhost/c.wav\r\n"
                            "https://example.org/e\r\nfile://far/d.wav\r\n"},
          {"text/plain", "ignored"}},
         {"/music/a bü.flac", "/c.wav"},
         "https://example.org/e",
         "ignored"},
        {{{"text/x-moz-url", wideLink}, {"UTF8_STRING", "Björk"}, {"STRING", "B"}, {"TEXT", "x"}},
         {},
         "http://a.b/",
         "Björk"},
        {{{"text/uri-list", longList}, {"text/plain;charset=utf-8", "long"}}, manyNames, "", "long", 4096},
        // Text of the older kinds, which are Latin-1 unless they say otherwise.
        {{{"STRING", "caf\xE9"}}, {}, "", "café"},
        {{{"TEXT", "caf\xE9"}}, {}, "", "café"},
        {{{"TEXT", "café"}}, {}, "", "café"},
        {{{"COMPOUND_TEXT", "caf\xE9"}}, {}, "", "café"},
    };
    auto* handler = new DropRecorder;
    m_Window.SetDropHandler(handler, /*owned=*/true);
    const Spot spot(m_pInner, {3, 4});
    Xdotool("mousemove " + spot.ToString());
    for (const Case& each : cases)
    {
        *handler = {};
        DragSource source(each.offers, each.pieceSize);
        ASSERT_TRUE(source.FindsTarget(spot.OnScreen()));
        // The first move enters and gives the position, the second gives only the position: one
        // enter, two overs and two statuses.
        source.MoveTo(spot.OnScreen());
        source.MoveTo(spot.OnScreen());
        std::vector<DragSource::Answer> answers;
        // TakeAnswers empties the source, so the answers are gathered here over several turns of
        // the loop.
        const auto await = [&](size_t count) {
            EXPECT_TRUE(PumpUntil([&] {
                for (DragSource::Answer& answer : source.TakeAnswers())
                    answers.push_back(answer);
                return answers.size() >= count;
            }));
        };
        await(2);
        source.Drop();
        await(3);
        const DragSource::Answer accepted = {"status", true, "XdndActionCopy"};
        EXPECT_THAT(answers, ElementsAre(accepted, accepted, DragSource::Answer{"finished", true, "XdndActionCopy"}));
        EXPECT_EQ(handler->enters, 1);
        EXPECT_EQ(handler->overs, 2);
        ASSERT_TRUE(handler->dropped);
        EXPECT_EQ(handler->droppedAt, KXPoint(3, 4));
        EXPECT_EQ(handler->dropped->fileNames, each.fileNames);
        EXPECT_EQ(handler->dropped->url, each.url);
        EXPECT_EQ(handler->dropped->text, each.text);
    }
}

// The last of the answers that came once there were any.
DragSource::Answer AwaitAnswer(DragSource& source)
{
    std::vector<DragSource::Answer> answers;
    EXPECT_TRUE(PumpUntil([&] { return !(answers = source.TakeAnswers()).empty(); }));
    // After a timeout this equals no expected answer, so the caller's check fails too, without
    // reading the back of an empty vector.
    return answers.empty() ? DragSource::Answer() : answers.back();
}

TEST_F(RealInput, ARefusedOrAbandonedDragDropsNothing)
{
    auto* handler = new DropRecorder;
    m_Window.SetDropHandler(handler, /*owned=*/true);
    const Spot spot(m_pOuter);
    Xdotool("mousemove " + spot.ToString());

    DragSource refused({{"UTF8_STRING", std::string("no")}});
    refused.MoveTo(spot.OnScreen(), "XdndActionMove");
    EXPECT_EQ(AwaitAnswer(refused), (DragSource::Answer{"status", false, ""}));
    // The drop is sent in spite of the refusal and must still be finished, as not accepted, with
    // no call to OnDrop.
    refused.Drop();
    EXPECT_EQ(AwaitAnswer(refused), (DragSource::Answer{"finished", false, ""}));

    DragSource abandoned({{"UTF8_STRING", std::string("yes")}});
    // A move is asked for, but the answer names a copy, since that is what the handler returned.
    abandoned.MoveTo(spot.OnScreen(), "XdndActionMove");
    EXPECT_EQ(AwaitAnswer(abandoned), (DragSource::Answer{"status", true, "XdndActionCopy"}));
    abandoned.Leave();
    Settle();
    EXPECT_FALSE(handler->dropped);
    EXPECT_EQ(handler->enters, 2);
}

// Another program is asked for what it drags only over a place that takes drops, and our loop goes on while it is slow
// to answer: our clipboard still serves the others. One that never answers is waited for once in a drag.
TEST_F(RealInput, ADragsDataIsAskedForOnlyWhereItCanBeDroppedAndNeverStopsTheLoop)
{
    const Spot spot(m_pOuter);
    Xdotool("mousemove " + spot.ToString());
    const DragSource::Answer accepted = {"status", true, "XdndActionCopy"};

    {
        // No handler is set yet, so the refusal comes without a request for the data.
        DragSource passing({{"UTF8_STRING", std::string("over")}});
        passing.MoveTo(spot.OnScreen());
        EXPECT_EQ(AwaitAnswer(passing), (DragSource::Answer{"status", false, ""}));
        passing.Leave();
        EXPECT_EQ(passing.GetRequests(), 0);
    }

    auto* handler = new DropRecorder;
    m_Window.SetDropHandler(handler, /*owned=*/true);
    DragSource hung({{"UTF8_STRING", std::string("never")}});
    hung.StopAnswering();
    hung.MoveTo(spot.OnScreen());
    ASSERT_TRUE(CClipboardHelper::StringToClipboard(L"ours", nullptr, /*append=*/false));
    // Works only if the loop runs while the drag's data is awaited, as xclip gets the text from
    // this program.
    EXPECT_EQ(RunWhilePumping({"xclip", "-selection", "clipboard", "-out"}), "ours");
    // No status yet: it is held back until the data comes or the wait ends.
    EXPECT_THAT(hung.TakeAnswers(), IsEmpty());
    EXPECT_EQ(hung.GetRequests(), 1);

    // Ends the wait. From here the drag counts as accepted with empty text, and the second move
    // and the drop are answered without asking again.
    AdvanceClock(5000);
    EXPECT_EQ(AwaitAnswer(hung), accepted);
    hung.MoveTo(spot.OnScreen());
    EXPECT_EQ(AwaitAnswer(hung), accepted);
    hung.Drop();
    EXPECT_EQ(AwaitAnswer(hung), (DragSource::Answer{"finished", true, "XdndActionCopy"}));
    EXPECT_EQ(hung.GetRequests(), 1);
    ASSERT_TRUE(handler->dropped);
    EXPECT_EQ(handler->dropped->text, "");

    // A window that closes while its drag is read is told of nothing once the time runs out, and the next drag is read
    // afresh.
    {
        RecordingWindow closing;
        Open(closing, {600, 100, 800, 300});
        auto* gone = new DropRecorder;
        closing.SetDropHandler(gone, /*owned=*/true);
        DragSource late({{"UTF8_STRING", std::string("late")}});
        late.StopAnswering();
        late.MoveTo(Spot(&closing).OnScreen());
        // The request shows that the reading has begun; closing the window earlier would not test
        // a drag that is being read.
        EXPECT_TRUE(PumpUntil([&] { return late.GetRequests() == 1; }));
        closing.DestroyWindow();
        Settle();
        AdvanceClock(5000);
        EXPECT_EQ(AwaitAnswer(late), (DragSource::Answer{"status", false, ""}));
        EXPECT_EQ(gone->enters + gone->overs, 0);
    }
    DragSource next({{"UTF8_STRING", std::string("next")}});
    next.MoveTo(spot.OnScreen());
    EXPECT_EQ(AwaitAnswer(next), accepted);
    next.Drop();
    EXPECT_EQ(AwaitAnswer(next), (DragSource::Answer{"finished", true, "XdndActionCopy"}));
    ASSERT_TRUE(handler->dropped);
    EXPECT_EQ(handler->dropped->text, "next");
}

// Another program holds the pointer while it drags, so a control that the drag crosses never hears of the pointer.
// Where the picture of the drag uncovers it, it is painted as it is, not as a hovered one: a field's frame, a list's
// rows and its scrollbar alike.
TEST_F(RealInput, ADragFromAnotherProgramLeavesNoHover)
{
    const auto field = m_Window.AddEdit(L"");
    field->SetWindowPos({10, 260, 230, 290}, SWP_SHOWWINDOW);
    auto* list = AddChild<KXListReportCtrl>(m_Window, {310, 10, 395, 250});
    list->InsertColumn(INT_MAX, L"Name", COLUMN_LEFT, 60);
    for (int row = 0; row < 100; ++row)
        list->InsertItem(row, KXFormatString(L"r%d", row));
    Settle();

    for (KXWnd* control : std::initializer_list<KXWnd*>{field.Get(), list})
    {
        // This lies outside the window, so the first picture is taken without a hover.
        Xdotool("mousemove 5 5");
        AdvanceClock(100);
        const KXRect rect = control->GetWindowRect();
        const platform::Rect area = {rect.left, rect.top, rect.Width(), rect.Height()};
        const Screenshot before(area);

        DragSource source({{"UTF8_STRING", std::string("x")}});
        source.HoldPointer();
        // Zigzags over the control, to cross its rows and scrollbar: in the field, which is 30
        // high, x of 2, 8 and 14 gives y of 14, 26 and 8.
        for (int x = 2; x < rect.Width(); x += 6)
        {
            const KXPoint at(rect.left + x, rect.top + (x * 7) % rect.Height());
            Xdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
            source.MoveTo(at);
        }
        source.Leave();
        // Moved away while the pointer is still held; released over the control, it would enter it
        // and hover.
        Xdotool("mousemove 5 5");
        source.ReleasePointer();
        Settle();
        const Screenshot after(area);
        after.Save(std::string("after-a-drag-") + control->GetObjectName());
        EXPECT_TRUE(after == before) << control->GetObjectName();

        // A hover of the user's own shows, and goes with the pointer.
        Xdotool("mousemove " + Spot(control).ToString());
        // Shows that the comparison can tell a hover at all, without which the equal pictures
        // above would mean nothing.
        EXPECT_FALSE(Screenshot(area) == before) << control->GetObjectName();
        Xdotool("mousemove 5 5");
        AdvanceClock(100);
        EXPECT_TRUE(PumpUntil([&] { return Screenshot(area) == before; })) << control->GetObjectName();
    }
}

TEST_F(RealInput, TabAndTypingReachNestedControls)
{
    Xdotool("key Tab Tab");
    EXPECT_TRUE(m_pInner->GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/true));
    m_pInner->Take({});
    // The key codes tell the place and the characters the layout: on a German keyboard z sits
    // where a US one has y, hence 16 with 122, and Ü at the left bracket, hence 33 with 220. Left
    // has a code but no character.
    RunWhilePumping({"setxkbmap", "de"});
    Xdotool("key z Udiaeresis Left");
    EXPECT_THAT(m_pInner->Take({"key", "char"}), ElementsAre("key 16", "char 122", "key 33", "char 220", "key 123"));
    Xdotool("key shift+Tab");
    EXPECT_THAT(m_pOuter->Take({"focus", "blur"}), ElementsAre("focus", "blur", "focus"));
}

TEST_F(RealInput, TheServerAgreesWithTheWindowRectangle)
{
    const std::string id = std::to_string(m_Window.GetHwnd()->GetDisplayId());
    const auto agrees = [&] {
        const std::string info = Output({"xwininfo", "-id", id});
        const auto read = [&](const std::string& name) {
            return std::stoi(info.substr(info.find(name) + name.size()));
        };
        return m_Window.GetWindowRect() == KXRect({read("Absolute upper-left X:"), read("Absolute upper-left Y:")},
                                                  KXSize(read("Width:"), read("Height:")));
    };
    EXPECT_TRUE(agrees());
    m_Window.SetWindowPos({333, 222, 800, 555}, 0);
    EXPECT_TRUE(PumpUntil(agrees));
    EXPECT_EQ(m_Window.GetWindowRect(), KXRect(333, 222, 800, 555));

    Xdotool("windowsize " + id + " 200 150");
    EXPECT_TRUE(PumpUntil([&] { return m_Window.GetClientRect() == KXRect(0, 0, 200, 150); }));
    EXPECT_TRUE(agrees());
    EXPECT_THAT(m_Window.Take({"size"}), ElementsAre("size 467 333", "size 200 150"));
}

TEST_F(RealInput, AnotherProgramTakesTheFocusAndCoversTheWindow)
{
    m_pInner->SetFocus();
    Settle();
    const auto tracks = [&] {
        return KXWndTools::GetWindowPerformMouseTracking(m_pInner, KXPoint(215, 215), /*ignoreApplicationFocus=*/true);
    };
    EXPECT_TRUE(tracks());
    EXPECT_EQ(KXWndTools::WindowFromPoint({215, 215}), KXWndPtr(m_pInner));
    {
        // The window of xev covers (150, 150) to (350, 350), and so the inner control's point. It
        // closes at the end of this block.
        const Process other({"xev", "-geometry", "200x200+150+150"});
        ASSERT_TRUE(PumpUntil([&] { return !KXWnd::GetFocus(/*onlyIfActive=*/true) && !tracks(); }));
        // While another program is active, this changes only what the window remembers. The outer
        // control hears "focus" once the other program is gone and the window is active again.
        m_pOuter->SetFocus();
        Settle();
        EXPECT_FALSE(m_Window.GetInFocusedApplication());
        EXPECT_EQ(KXWnd::GetFocus(/*onlyIfActive=*/false), KXWndPtr(m_pOuter));
        EXPECT_THAT(m_pOuter->Take({"focus"}), IsEmpty());
    }
    EXPECT_TRUE(PumpUntil([&] { return !m_pOuter->Take({"focus"}).empty(); }));
    EXPECT_THAT(m_pInner->Take({"focus", "blur"}), ElementsAre("focus", "blur"));
}

TEST_F(RealInput, AnIdleWindowSleeps)
{
    ASSERT_TRUE(PumpUntil([] { return !platform::RunLoop::RunOnce(200); }));
    AdvanceClock(3000);
    // Moves the loop's clock so far that a timer still set would be due, and RunOnce(0) would have
    // something to do.
    platform::RunLoop::AdvanceClock(3'600'000);
    EXPECT_FALSE(platform::RunLoop::RunOnce(0)) << "a timer is still running";

    // A thread that spins is never seen asleep.
    const std::string status = "/proc/self/task/" + std::to_string(gettid()) + "/status";
    platform::RunLoop::FreezeClock(false);
    // Ends the loop below whether or not it saw the thread sleep, so that a failure does not hang
    // the test. It is joined before the status path, which it refers to, goes away.
    std::jthread watcher([&] {
        EXPECT_TRUE(WaitUntil([&] { return ReadFile(status).find("S (sleeping)") != std::string::npos; }));
        platform::RunLoop::SetQuitting(true);
    });
    while (platform::RunLoop::RunOnce())
        continue;
}

TEST_F(RealInput, ADetachedChildBecomesATitledWindowAndComesBack)
{
    RecordingWindow child;
    ASSERT_TRUE(child.CreateEx(0, L"", L"", WS_CHILD | WS_VISIBLE, {150, 150, 250, 250}, &m_Window));
    NSWindow* native = child.GetHwnd();
    // Without WS_CHILD the window stands alone, and the window manager puts a frame around it,
    // which the property shows.
    child.ModifyStyle(WS_CHILD, 0, 0);
    Settle();
    EXPECT_FALSE(native->GetParent());
    EXPECT_THAT(RunWhilePumping({"xprop", "-id", std::to_string(native->GetDisplayId())}),
                HasSubstr("_NET_FRAME_EXTENTS"));

    child.ModifyStyle(0, WS_CHILD, 0);
    // SWP_NOSIZE has the zero size ignored. The parent goes from (100, 100) to (600, 600) and
    // takes the child along, from 150 to 250 on either axis to 650 to 750, which is around (700,
    // 700).
    m_Window.SetWindowPos({600, 600, 0, 0}, SWP_NOSIZE);
    EXPECT_EQ(native->GetStyleMask(), platform::kBorderless);
    EXPECT_TRUE(PumpUntil([&] { return KXWndTools::WindowFromPoint({700, 700}) == KXWndPtr(&child); }));
}

TEST_F(RealInput, AStyleChangeLeavesTheWindowAtItsLevel)
{
    m_Window.ModifyStyle(0, 0, SWP_FRAMECHANGED);
    RecordingWindow other;
    Open(other, {700, 100, 900, 300});
    Xdotool("mousemove " + Spot(&m_Window, {5, 5}).ToString() + " click 1");
    ASSERT_EQ(platform::Application::GetKeyWindow(), m_Window.GetHwnd());
    Xdotool("mousemove " + Spot(&other).ToString() + " click 1");
    EXPECT_EQ(platform::Application::GetKeyWindow(), other.GetHwnd());
    const std::string id = std::to_string(m_Window.GetHwnd()->GetDisplayId());
    // ABOVE would mean that the style change had put the window over ordinary ones, even with
    // another one active.
    EXPECT_THAT(RunWhilePumping({"xprop", "-id", id, "_NET_WM_STATE"}), Not(HasSubstr("ABOVE")));
}

TEST_F(Input, ADisabledWindowLosesOnlyLeftClicksAndPlainMoves)
{
    m_Window.m_nCursor = IDC_SIZENESW;
    m_Window.EnableWindow(false);
    EXPECT_FALSE(m_Window.GetWindowEnabled());
    EXPECT_TRUE(m_Window.IsWindowEnabled(/*includeParents=*/false));
    const Spot spot(&m_Window, {5, 5});
    Click(spot);
    // A move with the button held still arrives, which makes it the one move in the list below.
    DragTo({&m_Window, {6, 6}});
    RightClick(spot);
    // A full notch is 120, so half of one is 60; 0.004 gives 0.48, which comes to nothing and is
    // not noted.
    TurnWheel(spot, -0.5f);
    TurnWheel(spot, 0.004f);
    EXPECT_THAT(m_Window.Take({"down", "up", "move", "right-up", "wheel"}),
                ElementsAre("move (6, 6)", "right-up", "wheel -60"));
    EXPECT_EQ(m_Window.GetHwnd()->GetCursor(), platform::Cursor::OpenHand);
}

TEST_F(Input, PlainMovesAreTrackedWithinTheWindowAsItGrows)
{
    const Spot beyond(&m_Window, {450, 5});
    MoveMouse(beyond);
    EXPECT_THAT(m_Window.Take({"move"}), IsEmpty());
    m_Window.SetWindowPos({100, 100, 600, 400}, 0);
    MoveMouse(beyond);
    // From here plain moves are no longer heard, so (1, 1) is missing below, but the drag to (2,
    // 2) still arrives.
    static_cast<KXNSWindow*>(m_Window.GetHwnd())->GetView()->ReleaseMouseTracking();
    MoveMouse({&m_Window, {1, 1}});
    DragTo({&m_Window, {2, 2}});
    EXPECT_THAT(m_Window.Take({"move"}), ElementsAre("move (450, 5)", "move (2, 2)"));
}

TEST_F(Input, AKeyIsOfferedUpToTheFirstPopup)
{
    RecordingWindow popup;
    ASSERT_TRUE(popup.CreateEx(0, L"", L"", WS_POPUP | WS_VISIBLE, {600, 100, 700, 200}, m_pInner));
    RecordingControl& control = AddRecorder(popup, {0, 0, 50, 50});
    control.SetFocus();
    Type(L"a");
    EXPECT_THAT(control.Take({"offer", "key", "char"}), ElementsAre("offer", "key 0", "char 97"));
    EXPECT_THAT(popup.Take({"offer"}), ElementsAre("offer"));
    EXPECT_THAT(m_pInner->Take({"offer", "key"}), IsEmpty());
    // The focus is inside the popup, yet counts as a descendant's for the panel, through the inner
    // control that owns the popup.
    EXPECT_TRUE(m_pPanel->GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/true));

    // The popup now takes the key when it is offered, so the control has its offer but neither key
    // nor character.
    popup.m_bConsumesKeys = true;
    Type(L"a");
    EXPECT_THAT(control.Take({"offer", "key", "char"}), ElementsAre("offer"));
}

TEST_F(Input, EachWindowRemembersItsFocus)
{
    m_pInner->SetFocus();
    RecordingWindow second, passive;
    Open(second, {600, 100, 800, 300});
    passive.CreateEx(WS_EX_NOACTIVATE, L"", L"", WS_POPUP | WS_VISIBLE, {900, 100, 950, 150}, {});
    Click(&passive);
    EXPECT_EQ(KXWnd::GetFocus(true), KXWndPtr(&second));
    Click({&m_Window, {1, 1}});
    EXPECT_EQ(KXWnd::GetFocus(true), KXWndPtr(m_pInner));
    EXPECT_THAT(second.Take({"focus", "blur", "activate"}), ElementsAre("activate 1", "focus", "blur", "activate 0"));

    Click(&second);
    // The first window becomes active again, with the control it remembered.
    second.DestroyWindow();
    Settle();
    EXPECT_EQ(KXWnd::GetFocus(true), KXWndPtr(m_pInner));
    m_pPanel->RemoveControlByPointer(m_pInner, /*destroy=*/true);
    PressKey(kKeyTab);
    EXPECT_EQ(KXWnd::GetFocus(true), KXWndPtr(m_pOuter));
}

TEST_F(Input, AFocusHandlerMayRedirectTheFocus)
{
    m_pOuter->SetFocus();
    // Takes the focus elsewhere in the middle of the change from the outer control to the panel.
    // The panel then hears of no focus, and the inner control hears of it once.
    m_pOuter->m_React = [this](const std::string& kind) {
        if (kind == "blur")
            m_pInner->SetFocus();
    };
    m_pPanel->SetFocus();
    Settle();
    EXPECT_THAT(m_pPanel->Take({"focus", "blur"}), IsEmpty());
    EXPECT_THAT(m_pInner->Take({"focus", "blur"}), ElementsAre("focus"));
    m_pOuter->m_React = nullptr;
}

TEST_F(Input, AWorkerCanSendAKey)
{
    bool command = false;
    m_Window.m_React = [&](const std::string& kind) {
        // Read in the handler, as the state must be right while the key is handled; by the end
        // command is up again.
        command |= kind == "key" && KXKeyboard::GetKeyPressed(kKeyCommand);
    };
    std::thread([] { KXSendInput::SendKey(kKeyW, KXSendInput::kCommand, nullptr); }).join();
    Settle();
    EXPECT_THAT(m_Window.Take({"key", "char", "key-up"}), ElementsAre("key 13", "key-up 13"));
    EXPECT_TRUE(command);
    EXPECT_FALSE(KXKeyboard::GetKeyPressed(kKeyCommand));
    // The reaction refers to a local, which ends before the window does.
    m_Window.m_React = nullptr;
}

TEST(MessageKey, GivesTheCodeAndTheCharacter)
{
    struct Case
    {
        int code;
        char32_t character;
        uint32_t modifiers;
        std::pair<int, int> expected;
    };
    // With command held, and for the arrow's character from the private-use range, there is a key
    // but no character, so -1. The keypad's Enter counts as Return, caps lock turns ф into Ф, and
    // a key with no character at all is no match and gives -1 twice.
    for (const Case& each :
         {Case{kKeyW, 'w', kCommand, {kKeyW, -1}}, Case{kKeyUp, 0xF700, 0, {kKeyUp, -1}},
          Case{kKeyKeypadEnter, '\r', 0, {kKeyReturn, '\r'}},
          Case{kKeyA, U'ф', platform::kModifierCapsLock, {kKeyA, L'Ф'}}, Case{kKeyA, 0, 0, {-1, -1}}})
    {
        const KXMsg message({.type = EventType::KeyDown,
                             .modifiers = each.modifiers,
                             .keyCode = each.code,
                             .character = each.character});
        std::pair<int, int> key;
        EXPECT_EQ(KXWndTools::GetMessageKey(&message, key.second, key.first, /*keyUpToo=*/false, true),
                  each.expected.first != -1);
        EXPECT_EQ(key, each.expected);
    }
}

TEST_F(Input, ADropGoesToTheNearestHandlerAtTheControlsPoint)
{
    struct Handler : IKXDropHandler
    {
        bool OnDrop(const KXDropInfo& info, KXPoint point) override
        {
            return info.m_pPasteboard->text == "x" && point == KXPoint(3, 4);
        }
        // Goes up by one at each call: move, link, then a value that stands for no operation.
        int OnDragOver(const KXDropInfo&, KXPoint) override { return effect++; }
        void OnDragEnter() override {}
        int effect = DROP_MOVE;
    };
    m_pPanel->SetDropHandler(new Handler, /*owned=*/true);
    platform::Pasteboard pasteboard;
    pasteboard.text = "x";
    platform::View* view = m_Window.GetHwnd()->GetView();

    // The calls below hand over only the pasteboard, so the point comes from the mouse. It is the
    // inner control's (3, 4); for the panel, which has the handler, it would be (13, 14).
    MoveMouse({m_pInner, {3, 4}});
    for (const auto expected :
         {platform::kDragOperationMove, platform::kDragOperationLink, platform::kDragOperationNone})
        EXPECT_EQ(view->DraggingUpdated({&pasteboard}), expected);
    EXPECT_TRUE(view->PerformDragOperation({&pasteboard}));
    MoveMouse({m_pOuter, {3, 4}});
    EXPECT_FALSE(view->PerformDragOperation({&pasteboard}));
}

TEST_F(Input, TheClipboardHoldsTextAndHtmlUpToItsLimit)
{
    KXString text;
    EXPECT_TRUE(CClipboardHelper::StringToClipboard(L"Björk 🎵", nullptr, /*append=*/false));
    EXPECT_TRUE(CClipboardHelper::HTMLToClipboard(L"<b>Björk</b>", nullptr, /*append=*/true));
    // The first text counts 7, as the note is one wide character here, so this fills the limit
    // exactly and one more is refused. The HTML in between does not count towards it.
    const std::wstring rest(CClipboardHelper::kMaxCharacters - 7, L'x');
    EXPECT_TRUE(CClipboardHelper::StringToClipboard(KXString(rest), nullptr, /*append=*/true));
    EXPECT_FALSE(CClipboardHelper::StringToClipboard(L"y", nullptr, /*append=*/true));
    EXPECT_TRUE(CClipboardHelper::StringFromClipboard(text, nullptr));
    EXPECT_EQ(text, L"Björk 🎵");
    EXPECT_TRUE(CClipboardHelper::HTMLFromClipboard(text, nullptr));
    EXPECT_EQ(text, L"<b>Björk</b>");

    const std::wstring longest(CClipboardHelper::kMaxCharacters, L'x');
    EXPECT_FALSE(CClipboardHelper::StringToClipboard(KXString(longest + L"x"), nullptr, /*append=*/false));
    // The limit itself still fits, and one more does not. Without append, the new text also
    // removes the HTML.
    EXPECT_TRUE(CClipboardHelper::StringToClipboard(KXString(longest), nullptr, /*append=*/false));
    EXPECT_FALSE(CClipboardHelper::HTMLFromClipboard(text, nullptr));
    EXPECT_TRUE(text.IsEmpty());
    CClipboardHelper::HTMLToClipboard(L"<i>", nullptr, /*append=*/false);
    EXPECT_FALSE(CClipboardHelper::StringFromClipboard(text, nullptr));
    // An empty text is still a text: reading it succeeds, unlike just before, when there was only
    // HTML.
    EXPECT_TRUE(CClipboardHelper::StringToClipboard(L"", nullptr, /*append=*/false));
    EXPECT_TRUE(CClipboardHelper::StringFromClipboard(text, nullptr));
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(RealInput, FormattingSurvivesACopyBetweenRichFieldsAndOthersGetThePlainText)
{
    const auto from = m_Window.AddEdit(L""), to = m_Window.AddEdit(L""), plain = m_Window.AddEdit(L"");
    const KXRect places[] = {{10, 260, 130, 290}, {140, 260, 260, 290}, {270, 260, 390, 290}};
    for (int index = 0; const auto& field : {from, to, plain})
        field->SetWindowPos(places[index++], SWP_SHOWWINDOW);
    from->m_bRich = to->m_bRich = true;
    from->SetText(L"a <b>bold</b> word", EDIT_FIRE_NEVER, EDIT_DATA_INTERNAL);
    Settle();
    const auto markupOf = [](const KXTypedWndPtr<KXEditCtrl>& field) {
        return field->GetText(/*selectedOnly=*/false, EDIT_DATA_INTERNAL).ToUTF8();
    };

    Xdotool("mousemove " + Spot(from).ToString() + " click 1 key ctrl+a ctrl+c");
    EXPECT_EQ(RunWhilePumping({"xclip", "-selection", "clipboard", "-out"}), "a bold word");
    EXPECT_EQ(RunWhilePumping({"xclip", "-selection", "clipboard", "-out", "-target", "text/html"}),
              "a <b>bold</b> word");
    Xdotool("mousemove " + Spot(to).ToString() + " click 1 key ctrl+v");
    EXPECT_EQ(markupOf(to), "a <b>bold</b> word");
    Xdotool("mousemove " + Spot(plain).ToString() + " click 1 key ctrl+v");
    EXPECT_EQ(markupOf(plain), "a bold word");

    // Now xclip owns the clipboard and offers the HTML; with -quiet it stays in the foreground, so
    // it lives as long as this process object.
    const Process other({"xclip", "-selection", "clipboard", "-target", "text/html", "-quiet"}, "<i>theirs</i>");
    // It takes the clipboard some time after it starts; pasting sooner could bring back our own
    // text.
    ASSERT_TRUE(PumpUntil([] {
        KXString html;
        return CClipboardHelper::HTMLFromClipboard(html, nullptr) && html == L"<i>theirs</i>";
    }));
    Xdotool("mousemove " + Spot(to).ToString() + " click 1 key ctrl+a ctrl+v");
    EXPECT_EQ(markupOf(to), "<i>theirs</i>");
}

} // namespace
