/*
 * Checks windows, keyboard input and the clipboard against a real X display, with or without a
 * window manager. TestWindow records what the program is told, while xdotool, xprop and xclip act
 * as the user and as other programs. ForeignClient and the types built on it speak X directly, for
 * clipboard owners and readers that behave in ways xclip does not. Other programs get their
 * answers from our loop, so a test that waits for them has to keep it running, with PumpUntil or
 * RunWhilePumping.
 */
#include "platform/Application.h"
#include "platform/KeyCodes.h"
#include "platform/Pasteboard.h"
#include "platform/RunLoop.h"
#include "platform/Screen.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/Display.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SelectionAnswer.h"

#include <atomic>
#include <cstring>
#include <future>
#include <gmock/gmock.h>
#include <poll.h>
#include <sstream>
#include <thread>
#include <xcb/xcb.h>

using namespace platform;
using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace
{

// Another program's connection, with a window of its own.
struct ForeignClient
{
    ForeignClient() : connection(xcb_connect(nullptr, nullptr)), window(xcb_generate_id(connection))
    {
        // The first screen of the display; its root becomes the parent of the window.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // An input-only window is enough, and it is not shown: it only has to own a selection and
        // carry properties.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Requests on different connections have no order among them, so the window must exist
        // before another client refers to it.
        Sync();
    }
    // On disconnecting, the server destroys the window, which also gives up any selection that it
    // owned, and the window id may be given out again.
    ~ForeignClient() { xcb_disconnect(connection); }
    ForeignClient(const ForeignClient&) = delete;
    ForeignClient& operator=(const ForeignClient&) = delete;

    // The atom is created if it does not exist yet, so the result is not XCB_NONE for a new name.
    xcb_atom_t Atom(std::string_view name) const
    {
        auto* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, name.size(), name.data()), nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    // Returns once the server has handled every request sent so far.
    void Sync() const { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    struct Value
    {
        xcb_atom_t type = XCB_NONE;
        int format = 0;
        std::string bytes;
    };

    Value Read(xcb_atom_t property) const
    {
        // Reading also deletes the property, so a later request cannot find an old answer there.
        // The length counts units of four bytes: 1 << 20 allows 4 MiB.
        auto* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, true, window, property, XCB_ATOM_ANY, 0, 1 << 20), nullptr);
        Value value = {
            reply->type, reply->format,
            std::string(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply))};
        std::free(reply);
        return value;
    }

    // Asks the clipboard's owner for a target while our loop runs; nothing when it refuses.
    std::optional<Value> Request(std::string_view target) const
    {
        const xcb_atom_t into = Atom("THEIR_MAILBOX");
        xcb_convert_selection(connection, window, Atom("CLIPBOARD"), Atom(target), into, XCB_CURRENT_TIME);
        // Requests wait in a buffer until they are flushed; without this the owner would not hear
        // of the request while we wait.
        xcb_flush(connection);
        std::optional<xcb_atom_t> answered;
        // Polls instead of blocking, because the owner is usually our own program, and it answers
        // from the loop that PumpUntil runs.
        const bool arrived = PumpUntil([&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            {
                // The top bit marks an event that another client sent, as the answer to a
                // selection request is, and has to be masked off before comparing.
                if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY)
                    answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
                std::free(event);
            }
            return answered.has_value();
        });
        // Both a refusal, which names no property, and an answer that does not come in time give
        // nothing.
        if (!arrived || *answered == XCB_NONE)
            return std::nullopt;
        return Read(into);
    }

    // The server's time now: that of the notice of a change to a property of this client's own window.
    uint32_t ServerTime() const
    {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        // Appending nothing leaves the property's value alone but still raises a notice, and that
        // notice carries the server's time.
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, Atom("THEIR_CLOCK"), XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(connection);
        for (;;)
        {
            xcb_generic_event_t* event = xcb_wait_for_event(connection);
            // A null event means that the connection has failed; the 0 returned then ends the loop
            // of a caller that waits for the clock to move.
            if (!event)
                return 0;
            const bool notice = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
            const uint32_t time = notice ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            std::free(event);
            if (notice)
                return time;
        }
    }

    // Declared before window, since members are initialised in this order and the window id is
    // generated from the connection.
    xcb_connection_t* const connection;
    const xcb_window_t window;
};

// One whose window owns the clipboard and answers only what the test answers itself.
struct ForeignClipboardOwner : ForeignClient
{
    ForeignClipboardOwner() { TakeClipboard(); }

    void TakeClipboard() const
    {
        xcb_set_selection_owner(connection, window, Atom("CLIPBOARD"), XCB_CURRENT_TIME);
        // Once this returns, the server has recorded the new owner, so the next paste in the test
        // asks this window.
        Sync();
    }
};

// The program behind a window that owns the clipboard: on a thread of its own it answers UTF-8 text while it is awake,
// and drops the requests that come while it is not.
class Answerer
{
public:
    // The owner is held by reference and must outlive this object, so it has to be declared first;
    // the text is copied into the thread.
    Answerer(const ForeignClient& owner, std::string text) : m_Thread([this, &owner, text] { Run(owner, text); }) {}
    ~Answerer()
    {
        // The thread looks at this flag at least every 20 ms when no events come, so the join does
        // not wait for a further request.
        m_bStopping = true;
        m_Thread.join();
    }
    Answerer(const Answerer&) = delete;
    Answerer& operator=(const Answerer&) = delete;

    std::atomic<bool> awake = true;
    std::atomic<int> dropped = 0;

private:
    void Run(const ForeignClient& owner, const std::string& text)
    {
        const xcb_atom_t utf8 = owner.Atom("UTF8_STRING");
        while (!m_bStopping)
        {
            pollfd socket = {xcb_get_file_descriptor(owner.connection), POLLIN, 0};
            // The time limit lets the loop notice that it is to stop even when no request arrives.
            poll(&socket, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(owner.connection))
            {
                const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST && !awake)
                    ++dropped;
                else if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST)
                    AnswerSelectionRequest(
                        owner.connection, request,
                        request.target == utf8 ? std::optional<std::string_view>(text) : std::nullopt, utf8);
                std::free(event);
            }
        }
    }

    std::atomic<bool> m_bStopping = false;
    // Declared last, so that the flags and the counter exist before the thread starts to use them.
    std::thread m_Thread;
};

constexpr uint32_t kStandard = kTitled | kClosable | kMiniaturizable | kResizable;

// Window, view and delegate in one, so that a test can set up a window in one line and read what
// it was told from its own fields.
struct TestWindow : Window, View, WindowDelegate
{
    explicit TestWindow(const Rect& frame = {100, 100, 300, 200}, uint32_t style = kStandard) : Window(frame, style)
    {
        SetView(this);
        SetDelegate(this);
    }

    void Present()
    {
        // Shown first and made key second; Settle then lets the display catch up, so tests start
        // from a window that is in place.
        OrderFront();
        MakeKey();
        Settle();
    }

    std::string Id() const { return std::to_string(GetDisplayId()); }

    void DrawRect(Surface& surface, const Rect& dirty) override
    {
        // The whole surface is filled whatever the dirty area is. If only part of the window
        // changes colour on the screen, that is because only that part was copied there.
        paints.push_back(dirty);
        std::fill_n(surface.pixels, surface.width * surface.height, color);
    }
    void HandleMouseEvent(const Event&) override {}
    void WindowDidResize() override { widths.push_back(GetFrame().width); }
    // Counts the request and refuses it: the count goes from 0 to 1, which is not below 0. The
    // window therefore stays open for the steps that follow.
    bool WindowShouldClose() override { return ++closeRequests < 0; }
    void KeyDown(const Event& event) override
    {
        keys.push_back(event.keyCode);
        typed += event.character;
    }

    // The top byte is alpha; screenshots are compared with the other three, 0x102030.
    uint32_t color = 0xFF102030;
    std::vector<Rect> paints;
    std::vector<int> widths;
    std::vector<int> keys;
    std::u32string typed;
    int closeRequests = 0;
};

// A display without a window manager: windows get the frames that they ask for, and nothing else
// moves them or takes the keys away.
class BareDisplay : public testing::Test
{
    Display m_Display;
};

// With a window manager, which may refuse, delay or change what a window asks for. The display is
// open to the tests because some of them pause the manager.
class ManagedDisplay : public testing::Test
{
protected:
    Display m_Display{{.windowManager = true}};
};

TEST(NoDisplay, EverythingFailsCleanly)
{
    // No display is set up here, so each call must cope without a connection: it does nothing or
    // returns an empty result, and the scale falls back to 1.
    TestWindow window;
    window.OrderFront();
    window.MakeKey();
    window.SetFrame({1, 2, 3, 4});
    window.SetTitle("x");
    EXPECT_FALSE(window.IsOpen() || window.IsVisible() || Application::GetKeyWindow());
    EXPECT_FALSE(Clipboard::SetText("x") || Clipboard::GetText());
    EXPECT_TRUE(Screen::GetScreens().empty());
    EXPECT_EQ(Screen::GetScale(), 1);
}

TEST_F(BareDisplay, PaintsAreMergedAndOnlyTheDirtyAreaReachesTheScreen)
{
    TestWindow window({0, 0, 900, 700});
    window.Present();
    EXPECT_EQ(Screenshot(window.GetFrame()).Count(0x102030), 900 * 700);

    window.paints.clear();
    window.color = 0xFFFF0000;
    // The first two areas span 10 to 30 across and 10 to 40 down, which makes one paint of 20 by
    // 30. The third lies outside the window and must not stretch it. The screenshot then finds 600
    // red pixels, although DrawRect filled everything.
    window.Invalidate({10, 10, 5, 5});
    window.Invalidate({20, 30, 10, 10});
    window.Invalidate({-50, -50, 10, 10});
    EXPECT_EQ(Screenshot(window.GetFrame()).Count(0xFF0000), 20 * 30);
    EXPECT_THAT(window.paints, ElementsAre(Rect{10, 10, 20, 30}));
}

TEST_F(BareDisplay, ChildrenMoveWithTheirParentAndOutliveIt)
{
    // The tip will lie over the lower right part of the parent once that has moved, to show that a
    // window which ignores the mouse is passed over.
    TestWindow parent, child({110, 120, 50, 50}, kBorderless), tip({300, 200, 200, 200}, kBorderless);
    child.SetParent(&parent);
    tip.SetIgnoresMouseEvents(true);
    for (TestWindow* window : {&parent, &child, &tip})
        window->Present();
    // The parent moves by 100 to the right, and the child goes with it from 110 to 210.
    parent.SetFrame({200, 100, 300, 200});
    // The extra brackets are needed: the macro would otherwise split its arguments at the commas
    // between the braces.
    EXPECT_EQ(child.GetFrame(), (Rect{210, 120, 50, 50}));

    // Asked from another thread while this one is blocked in get(), so the answer must not depend
    // on the loop running or on the calling thread.
    const auto numberAt = [](Point point) {
        return std::async(std::launch::async, Window::GetNumberAtPoint, point).get();
    };
    EXPECT_EQ(numberAt({215, 125}), child.GetNumber());
    // This point is inside the tip as well, which spans 300 to 500 across and 200 to 400 down.
    EXPECT_EQ(numberAt({350, 250}), parent.GetNumber());
    EXPECT_EQ(numberAt({5, 5}), Window::kNoWindow);
    // Only the right half of the child remains. The point 215 is 5 from its left edge and now
    // falls through to the parent; 240, tested below, is 30 from the edge and still hits the
    // child.
    child.SetShape(Rect{25, 0, 25, 50});
    EXPECT_EQ(numberAt({215, 125}), parent.GetNumber());

    parent.Close();
    // Closing the parent hides the child and releases it, but the child is not closed and can be
    // shown again by itself.
    EXPECT_FALSE(child.IsVisible() || child.GetParent());
    child.Present();
    EXPECT_EQ(numberAt({240, 125}), child.GetNumber());
}

TEST_F(BareDisplay, TheClipboardWorksBothWaysAtAnySize)
{
    EXPECT_EQ(Clipboard::GetText(), std::nullopt);
    std::string large;
    // Numbered lines make every part of the text different, so a piece that is lost, doubled or
    // out of order is noticed. Three million bytes are far more than the 262,140 that an ordinary
    // X request can hold.
    for (int line = 0; large.size() < 3'000'000; ++line)
        large += std::to_string(line) + " ünï 音\n";

    for (const std::string& text : {std::string("Motörhead 音楽"), large})
    {
        ASSERT_TRUE(Clipboard::SetText(text));
        // The reader needs answers from our loop, so that must run until xclip ends. Comparing
        // inside EXPECT_TRUE keeps a failure from printing megabytes.
        EXPECT_TRUE(RunWhilePumping({"xclip", "-selection", "clipboard", "-out"}) == text);

        // With -quiet xclip stays in the foreground, so it owns the clipboard for as long as this
        // object lives.
        const Process owner({"xclip", "-selection", "clipboard", "-quiet"}, "theirs " + text);
        // Asked repeatedly, since xclip takes the clipboard at some moment after its start and
        // until then our own text is read back. The prefix tells the two apart.
        EXPECT_TRUE(PumpUntil([&] { return Clipboard::GetText() == "theirs " + text; }));
    }
}

// STRING is Latin-1: a text with a character outside it is refused there, rather than given as another text, and
// offered by every other kind. Text all in Latin-1 comes as STRING too.
TEST_F(BareDisplay, TheClipboardRefusesStringForTextOutsideLatin1)
{
    const auto output = [](const std::string& target) {
        Process reader({"xclip", "-selection", "clipboard", "-out", "-target", target});
        EXPECT_TRUE(PumpUntil([&] { return reader.HasEnded(); }));
        const Outcome outcome = reader.Wait();
        // xclip fails when the target is refused, which keeps a refusal apart from an empty text.
        return outcome.status == 0 ? std::optional(outcome.out) : std::nullopt;
    };
    const struct
    {
        std::string text;
        std::optional<std::string> string;
    } kCases[] = {{"ünï", "\xFCn\xEF"}, {"ünï 日本", std::nullopt}, {"é音", std::nullopt}, {"plain", "plain"}};
    for (const auto& [text, string] : kCases)
    {
        SCOPED_TRACE(text);
        ASSERT_TRUE(Clipboard::SetText(text));
        const std::optional<std::string> targets = output("TARGETS");
        ASSERT_TRUE(targets);
        // The name has to fill a line: UTF8_STRING ends in the same letters, so a plain search
        // would find STRING even where it is not offered.
        EXPECT_EQ(targets->find("STRING\n") == 0 || targets->find("\nSTRING\n") != std::string::npos,
                  string.has_value())
            << *targets;
        for (const std::string target : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"})
            EXPECT_EQ(output(target), text) << target;
        // TEXT in Latin-1 where that loses nothing.
        EXPECT_EQ(output("TEXT"), string.value_or(text));
        EXPECT_EQ(output("STRING"), string);

        // xclip shows only the bytes; this reader also sees the type, which has to be STRING when
        // that was asked for.
        const ForeignClient reader;
        const std::optional<ForeignClient::Value> value = reader.Request("STRING");
        EXPECT_EQ(value.has_value(), string.has_value());
        EXPECT_TRUE(!value || value->type == XCB_ATOM_STRING);
    }
}

// Some programs offer their text only as plain text, by its type for the web, with or without its character set, or
// only as TEXT or compound text, which are Latin-1 unless they say otherwise.
TEST_F(BareDisplay, TextOfferedOnlyAsPlainTextIsPasted)
{
    for (const std::string target : {"text/plain;charset=utf-8", "text/plain"})
    {
        // The target is part of the text, so that what was read in one round cannot pass for the
        // answer of the next.
        const Process owner({"xclip", "-selection", "clipboard", "-quiet", "-target", target}, "theirs é音 " + target);
        EXPECT_TRUE(PumpUntil([&] { return Clipboard::GetText() == "theirs é音 " + target; })) << target;
    }
    for (const std::string target : {"TEXT", "COMPOUND_TEXT"})
    {
        const Process owner({"xclip", "-selection", "clipboard", "-quiet", "-target", target}, "caf\xE9 " + target);
        EXPECT_TRUE(PumpUntil([&] { return Clipboard::GetText() == "café " + target; })) << target;
    }
    // Compound text in another character set is not taken for Latin-1.
    const Process owner({"xclip", "-selection", "clipboard", "-quiet", "-target", "COMPOUND_TEXT"}, "\x1B$)A\xC4\xE3");
    EXPECT_TRUE(PumpUntil([&] { return Clipboard::GetText() == std::nullopt; }));
}

// Some programs give HTML in UTF-16, with a byte order mark. Half of a surrogate pair without the other is no
// character, and takes none of the text behind it along.
TEST_F(BareDisplay, HtmlInUtf16IsPasted)
{
    const auto utf16 = [](std::u16string_view text) {
        // FF FE is the byte order mark of little-endian UTF-16, so the low byte of each unit comes
        // first: é, U+00E9, becomes E9 00.
        std::string bytes = "\xFF\xFE";
        for (const char16_t unit : text)
            bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        return bytes;
    };
    // Each lone half becomes one U+FFFD, and reading goes on with the very next unit. In the
    // fourth case the first D800 stands alone, while the second forms a pair with DC00 and gives
    // U+10000. A half at the very end must not read beyond the text.
    const struct
    {
        std::u16string html;
        std::string utf8;
    } kCases[] = {{u"<b>\u00E9\u97F3\U0001F3B5</b>", "<b>é音🎵</b>"},
                  {u"a\xD800z", "a\uFFFDz"},
                  {u"a\xDC00z", "a\uFFFDz"},
                  {u"a\xD800\xD800\xDC00z", "a\uFFFD\U00010000z"},
                  {u"za\xD800", "za\uFFFD"}};
    for (const auto& [html, utf8] : kCases)
    {
        SCOPED_TRACE(utf8);
        const Process owner({"xclip", "-selection", "clipboard", "-quiet", "-target", "text/html"}, utf16(html));
        EXPECT_TRUE(PumpUntil([&] { return Clipboard::GetHtml() == utf8; }))
            << testing::PrintToString(Clipboard::GetHtml());
    }
}

// A name may hold bytes that are no UTF-8. Others are given valid text, read as Latin-1 where UTF-8 has no word for it.
TEST_F(BareDisplay, TheClipboardGivesValidTextOfANameThatIsNoUTF8)
{
    // The name "caf\xE9 \xFF", as a field holds it.
    ASSERT_TRUE(Clipboard::SetText("caf\xED\xB3\xA9 \xED\xB3\xBF \xED\xA0\x80"));
    // ED B3 A9 encodes U+DCE9, which stands for the raw byte E9, and so comes out as é. ED A0 80
    // encodes U+D800, which stands for no byte: its three bytes are themselves read as Latin-1,
    // and in UTF-8 they become C3 AD, C2 A0 and C2 80.
    for (const std::string target : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"})
        EXPECT_EQ(RunWhilePumping({"xclip", "-selection", "clipboard", "-out", "-target", target}),
                  "café ÿ \xC3\xAD\xC2\xA0\xC2\x80")
            << target;
    // As STRING the same text gives the raw bytes, so the name arrives exactly as it was.
    EXPECT_EQ(RunWhilePumping({"xclip", "-selection", "clipboard", "-out", "-target", "STRING"}),
              "caf\xE9 \xFF \xED\xA0\x80");
    const ForeignClient reader;
    const std::optional<ForeignClient::Value> text = reader.Request("TEXT");
    ASSERT_TRUE(text);
    // All of the text can be given as Latin-1 bytes, so TEXT takes that form too, and its type has
    // to say so.
    EXPECT_EQ(text->type, XCB_ATOM_STRING);
    EXPECT_EQ(text->bytes, "caf\xE9 \xFF \xED\xA0\x80");
    // Pasted back here, the name is whole.
    EXPECT_EQ(Clipboard::GetText(), "caf\xED\xB3\xA9 \xED\xB3\xBF \xED\xA0\x80");
}

// What programs ask an owner for, by the conventions of X and by common practice.
TEST_F(BareDisplay, TheClipboardAnswersEveryTargetThatItOffers)
{
    const auto output = [](const std::string& target) {
        return RunWhilePumping({"xclip", "-selection", "clipboard", "-out", "-target", target});
    };
    ASSERT_TRUE(Clipboard::SetText("é音"));
    std::vector<std::string> targets;
    std::istringstream lines(output("TARGETS"));
    for (std::string line; std::getline(lines, line);)
        targets.push_back(line);
    // STRING is missing because 音 is not in Latin-1. The order does not matter, but a further
    // target would fail here and then needs a check of its answer as well.
    EXPECT_THAT(targets, testing::UnorderedElementsAre("TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING",
                                                       "text/plain;charset=utf-8", "text/plain", "TEXT"));
    for (const std::string target : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "TEXT"})
        EXPECT_EQ(output(target), "é音") << target;

    // TEXT comes as Latin-1 where that loses nothing, for the programs that know no other encoding.
    const ForeignClient reader;
    // TEXT leaves the encoding to the owner, so the reader learns it only from the type of the
    // answer.
    EXPECT_EQ(reader.Request("TEXT")->type, reader.Atom("UTF8_STRING"));
    Clipboard::SetText("é");
    const std::optional<ForeignClient::Value> text = reader.Request("TEXT");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, XCB_ATOM_STRING);
    EXPECT_EQ(text->bytes, "\xE9");

    const auto timestamp = [&] {
        const std::optional<ForeignClient::Value> value = reader.Request("TIMESTAMP");
        // One 32-bit number. It is copied out with memcpy below, since the bytes arrive in a
        // string.
        EXPECT_TRUE(value && value->type == XCB_ATOM_INTEGER && value->format == 32 && value->bytes.size() == 4);
        uint32_t time = 0;
        if (value && value->bytes.size() == sizeof time)
            std::memcpy(&time, value->bytes.data(), sizeof time);
        return time;
    };
    const uint32_t owned = timestamp();
    // Zero is what X uses for "current time", so it would tell nobody when the clipboard was
    // taken.
    EXPECT_NE(owned, 0u);
    // It is the time at which the clipboard was taken, not the time of the question, so asking
    // again must not change it.
    EXPECT_EQ(timestamp(), owned);
    // The server counts milliseconds: a copy within the same one would own the clipboard from the same time.
    const ForeignClient clock;
    // Each call goes to the server and back, and the loop ends as soon as its clock has passed the
    // time of the first copy. A 0 means that the connection failed, and ends it too.
    for (uint32_t now = clock.ServerTime(); now != 0 && now <= owned;)
        now = clock.ServerTime();
    Clipboard::SetText("later");
    EXPECT_GT(timestamp(), owned);

    // Several targets in one request: each goes to its own property, and one that is refused reads as none.
    const xcb_atom_t first = reader.Atom("THEIR_FIRST"), second = reader.Atom("THEIR_SECOND"),
                     third = reader.Atom("THEIR_THIRD");
    // Pairs of a target and the property for its answer. The picture in the middle is refused, and
    // the timestamp behind it shows that the rest is still answered.
    const std::vector<uint32_t> pairs = {reader.Atom("UTF8_STRING"), first, reader.Atom("image/png"), second,
                                         reader.Atom("TIMESTAMP"),   third};
    // The list has to be in the property that Request names, THEIR_MAILBOX, before the request
    // goes out. The owner writes the list back there with the refused properties set to none, and
    // Request returns that.
    xcb_change_property(reader.connection, XCB_PROP_MODE_REPLACE, reader.window, reader.Atom("THEIR_MAILBOX"),
                        reader.Atom("ATOM_PAIR"), 32, pairs.size(), pairs.data());
    const std::optional<ForeignClient::Value> multiple = reader.Request("MULTIPLE");
    ASSERT_TRUE(multiple);
    std::vector<uint32_t> answered(multiple->bytes.size() / 4);
    std::memcpy(answered.data(), multiple->bytes.data(), answered.size() * 4);
    EXPECT_THAT(answered, ElementsAre(pairs[0], first, pairs[2], XCB_NONE, pairs[4], third));
    EXPECT_EQ(reader.Read(first).bytes, "later");
    // The refused target must leave its property unwritten, besides being marked in the list.
    EXPECT_TRUE(reader.Read(second).bytes.empty());
    EXPECT_EQ(reader.Read(third).type, XCB_ATOM_INTEGER);
}

// Waiting for an owner that has stopped answering freezes the windows, so it is done once, and not again for the other
// kinds of text or for the next paste.
TEST_F(BareDisplay, AClipboardOwnerThatStoppedAnsweringIsWaitedForOnce)
{
    const ForeignClipboardOwner silent;
    // Three pastes of text and HTML are six reads, and together they may send only one request.
    for (int paste = 0; paste < 3; ++paste)
    {
        EXPECT_EQ(Clipboard::GetText(), std::nullopt);
        EXPECT_EQ(Clipboard::GetHtml(), std::nullopt);
    }
    // The reply to this arrives behind all events that the server sent earlier, so the loop below
    // sees every request and does not count too few.
    silent.Sync();
    int requests = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(silent.connection))
    {
        requests += (event->response_type & 0x7F) == XCB_SELECTION_REQUEST;
        std::free(event);
    }
    EXPECT_EQ(requests, 1);

    // The silence is held against that owner alone: a new one is asked at once.
    const Process other({"xclip", "-selection", "clipboard", "-quiet"}, "back");
    EXPECT_TRUE(PumpUntil([] { return Clipboard::GetText() == "back"; }));
}

// X gives the window id of a program that quits to the next one, and a program may take the clipboard again from the
// same window: an owner that stopped answering is forgotten whenever the clipboard changes hands.
TEST_F(BareDisplay, AClipboardOwnerThatStoppedAnsweringIsAskedAgainOnceTheClipboardChangesHands)
{
    xcb_window_t first = XCB_NONE;
    {
        const ForeignClipboardOwner silent;
        // Kept for comparison, as the window is gone when the block ends.
        first = silent.window;
        EXPECT_EQ(Clipboard::GetText(), std::nullopt);
    }

    const ForeignClipboardOwner next;
    // The test proves something only if the new owner really has the old id, so this is checked
    // instead of assumed.
    ASSERT_EQ(next.window, first);
    // Declared after the owner, so its thread ends before the connection that it uses is closed.
    Answerer program(next, "next");
    EXPECT_TRUE(PumpUntil([] { return Clipboard::GetText() == "next"; }));

    program.awake = false;
    EXPECT_EQ(Clipboard::GetText(), std::nullopt);
    EXPECT_EQ(Clipboard::GetText(), std::nullopt);
    // Two pastes, but only the first sent a request: by the second, the owner is known to be
    // silent.
    EXPECT_EQ(program.dropped, 1);
    program.awake = true;
    // The program is awake again, but nobody asks it until the clipboard is taken anew. The window
    // stays the same, so a comparison of ids alone would miss the change.
    next.TakeClipboard();
    EXPECT_TRUE(PumpUntil([] { return Clipboard::GetText() == "next"; }));
}

// The first wait for an owner may end after it has quit and another program has taken the clipboard with its window
// id: that one is asked.
TEST_F(BareDisplay, AProgramThatTakesTheClipboardWhileItsOwnerIsWaitedForIsAsked)
{
    auto silent = std::make_unique<ForeignClipboardOwner>();
    const xcb_window_t first = silent->window;
    // The order of these declarations matters at the end of the test: the answering thread stops
    // first, and then its owner disconnects.
    std::unique_ptr<ForeignClipboardOwner> next;
    std::optional<Answerer> program;
    std::thread restart([&] {
        pollfd socket = {xcb_get_file_descriptor(silent->connection), POLLIN, 0};
        // Waits without a time limit until the request of the paste has arrived. Only then is it
        // certain that the paste is waiting for this owner.
        for (bool asked = false; !asked && poll(&socket, 1, -1) > 0;)
        {
            while (xcb_generic_event_t* event = xcb_poll_for_event(silent->connection))
            {
                asked |= (event->response_type & 0x7F) == XCB_SELECTION_REQUEST;
                std::free(event);
            }
        }
        silent.reset();
        // The server may not have seen the first go when the next arrives.
        for (int attempt = 0; attempt < 50 && (!next || next->window != first); ++attempt)
            next = std::make_unique<ForeignClipboardOwner>();
        program.emplace(*next, "next");
    });
    // This one wait covers all that the other thread does. It still ends with nothing, as the
    // request went to an owner that is gone.
    EXPECT_EQ(Clipboard::GetText(), std::nullopt);
    // After the join this thread may use what the other one has set up.
    restart.join();
    ASSERT_EQ(next->window, first);
    EXPECT_TRUE(PumpUntil([] { return Clipboard::GetText() == "next"; }));
}

// An owner that was only busy for a while answers at last, and then its clipboard is read again, as when its program
// copies something new from the same window.
TEST_F(BareDisplay, AClipboardOwnerThatAnswersLateIsReadAgain)
{
    const ForeignClipboardOwner owner;
    xcb_connection_t* const slow = owner.connection;
    const xcb_atom_t utf8 = owner.Atom("UTF8_STRING");

    // Shared by two threads: busy holds the answers back without losing the requests, and stopping
    // ends the loop.
    std::atomic<bool> busy = true, stopping = false;
    std::thread program([&] {
        std::vector<xcb_selection_request_event_t> waiting;
        while (!stopping)
        {
            pollfd socket = {xcb_get_file_descriptor(slow), POLLIN, 0};
            poll(&socket, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(slow))
            {
                if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST)
                    waiting.push_back(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                std::free(event);
            }
            // While busy, the loop runs over an empty list and the requests stay in store.
            // Afterwards the exchange takes them out, so that each is answered once.
            for (const xcb_selection_request_event_t& request : busy ? decltype(waiting)() : std::exchange(waiting, {}))
                AnswerSelectionRequest(slow, request,
                                       request.target == utf8 ? std::optional<std::string_view>("late") : std::nullopt,
                                       utf8);
        }
    });

    // The owner stays busy until this returns, so the paste has to give up by itself. The late
    // answer to its request comes after that.
    EXPECT_EQ(Clipboard::GetText(), std::nullopt);
    busy = false;
    EXPECT_TRUE(PumpUntil([] { return Clipboard::GetText() == "late"; }));
    stopping = true;
    program.join();
}

TEST_F(ManagedDisplay, KeysFollowTheLayout)
{
    TestWindow window;
    window.Present();
    Xdotool("key y z shift+y at Return KP_Enter shift+Tab Up ctrl+w");
    // Key codes name the place on the keyboard and the text names the character: @ is Shift with 2
    // here. Return and the keypad's Enter differ in code but both type \r. Modifiers make no entry
    // of their own.
    EXPECT_THAT(window.keys,
                ElementsAre(kKeyY, kKeyZ, kKeyY, kKey2, kKeyReturn, kKeyKeypadEnter, kKeyTab, kKeyUp, kKeyW));
    EXPECT_EQ(window.typed, U"yzY@\r\r\t\uF700w");

    window.keys.clear();
    window.typed.clear();
    RunWhilePumping({"setxkbmap", "de"});
    Xdotool("key y odiaeresis ssharp at dead_acute e");
    // On the German layout the letter y is on the key that is kKeyZ here. The dead accent gives no
    // entry of its own; together with e it arrives as one key that types é.
    EXPECT_THAT(window.keys, ElementsAre(kKeyZ, kKeySemicolon, kKeyMinus, kKeyQ, kKeyE));
    EXPECT_EQ(window.typed, U"yöß@é");
    EXPECT_EQ(Application::GetCharacterForKey(kKeyZ, /*shift=*/true), U'Y');
}

TEST_F(ManagedDisplay, AFrameReadsBackAtOnceAndNeverFallsBack)
{
    TestWindow window({100, 100, 300, 200}, kTitled | kClosable);
    window.Present();
    // The loop does not run between these changes, so each frame has to read back before the
    // window manager can have confirmed it.
    for (const int width : {310, 320, 330})
    {
        window.SetFrame({width, 150, width, 210});
        EXPECT_EQ(window.GetFrame(), (Rect{width, 150, width, 210}));
    }
    // The last pixel of the final frame, which begins at 330, 150 and measures 330 by 210: 330 +
    // 330 - 1 is 659 and 150 + 210 - 1 is 359.
    EXPECT_TRUE(PumpUntil([&] { return Window::GetNumberAtPoint({659, 359}) == window.GetNumber(); }));
    Settle();
    // One resize for each request and none after them: a late report of the width 310 or 320 must
    // not bring that back.
    EXPECT_THAT(window.widths, ElementsAre(310, 320, 330));
}

TEST_F(ManagedDisplay, AFrameThatIsRefusedGivesWayToTheRealOne)
{
    TestWindow window;
    window.SetMinimumSize(250, 150);
    window.Present();
    window.SetFrame({100, 100, 50, 50});
    Settle();
    // First comes 50, as the frame is taken on at once, and then 250, the minimum that is really
    // in force.
    EXPECT_THAT(window.widths, ElementsAre(50, 250));
}

TEST_F(ManagedDisplay, AStateIsNotUndoneByTheReportOfAnEarlierOne)
{
    TestWindow window;
    window.Present();
    window.SetZoomed(true);
    Application::Synchronize();
    {
        // While the manager is paused it cannot answer the second change, so any report that the
        // loop reads now belongs to the first and must not zoom the window again.
        const Display::PausedWindowManager pause(m_Display);
        window.SetZoomed(false);
        while (RunLoop::RunOnce(0))
            continue;
        EXPECT_FALSE(window.IsZoomed());
    }
    Settle();
    EXPECT_EQ(window.GetFrame().width, 300);
}

TEST_F(ManagedDisplay, AWindowThatIsHiddenBeforeItAppearsStaysHidden)
{
    TestWindow window;
    {
        // The manager gets to see both requests only after the pause, when the window is meant to
        // be hidden already.
        const Display::PausedWindowManager pause(m_Display);
        window.OrderFront();
        window.OrderOut();
    }
    Settle();
    EXPECT_EQ(Window::GetNumberAtPoint({200, 200}), Window::kNoWindow);
    // The window is not lost through that: shown again, it appears at the same point.
    window.Present();
    EXPECT_EQ(Window::GetNumberAtPoint({200, 200}), window.GetNumber());
}

TEST_F(ManagedDisplay, WhatTheUserDoesToAWindowReadsBack)
{
    TestWindow window;
    window.Present();
    // The size is changed from outside, and the window has to learn it from the display. The 450
    // is also the width that leaving the zoomed and the full-screen state must restore below.
    Xdotool("windowsize " + window.Id() + " 450 250");
    EXPECT_TRUE(PumpUntil([&] { return window.GetFrame() == Rect{100, 100, 450, 250}; }));

    window.SetZoomed(true);
    EXPECT_TRUE(PumpUntil([&] { return window.GetFrame().width == Display::kWidth; }));
    EXPECT_TRUE(window.IsZoomed());
    window.SetZoomed(false);
    EXPECT_TRUE(PumpUntil([&] { return window.GetFrame().width == 450 && !window.IsZoomed(); }));
    window.SetFullScreen(true);
    EXPECT_TRUE(PumpUntil([&] { return window.GetFrame() == Screen::GetScreens().at(0).frame; }));
    window.SetFullScreen(false);
    EXPECT_TRUE(PumpUntil([&] { return window.GetFrame().width == 450; }));

    Xdotool("key alt+F4");
    // The delegate refuses to close, so the window is still there to be minimised next.
    EXPECT_TRUE(PumpUntil([&] { return window.closeRequests == 1; }));
    Xdotool("windowminimize " + window.Id());
    EXPECT_TRUE(PumpUntil([&] { return window.IsMiniaturized() && !Application::IsActive(); }));
}

TEST_F(ManagedDisplay, KeysGoToAPopupAndComeBackWhenItIsHiddenOrLeftBehind)
{
    TestWindow window, menu({150, 150, 80, 80}, kBorderless);
    window.Present();
    menu.Present();
    Xdotool("key a");
    // For the window system the main window keeps the focus while the popup gets the letter, so it
    // is the program that passes the keys on.
    EXPECT_EQ(Xdotool("getwindowfocus"), window.Id() + "\n");
    menu.OrderOut();
    Xdotool("key b");
    EXPECT_EQ(menu.typed, U"a");
    EXPECT_EQ(window.typed, U"b");

    menu.SetLevel(WindowLevel::PopUpMenu);
    menu.Present();
    // Moving the window away from under an open menu also gives the keys back, without a call to
    // OrderOut.
    Xdotool("windowmove " + window.Id() + " 500 500");
    EXPECT_TRUE(PumpUntil([&] { return Application::GetKeyWindow() == &window; }));
}

TEST_F(ManagedDisplay, AModalWindowTakesTheKeysOfItsOwner)
{
    TestWindow owner, dialog({600, 100, 200, 100});
    owner.Present();
    // Owner, modality and title are set before the window is shown, and have to be among its
    // properties once it is.
    dialog.SetOwner(&owner);
    dialog.SetModal(true);
    dialog.SetTitle("Größe");
    dialog.Present();
    const std::string properties = RunWhilePumping({"xprop", "-id", dialog.Id()});
    for (const char* expected : {"WM_TRANSIENT_FOR", "_NET_WM_STATE_MODAL", "_NET_WM_WINDOW_TYPE_DIALOG", "Größe"})
        EXPECT_THAT(properties, HasSubstr(expected));

    // A click inside the owner, which covers 100 to 400 across and 100 to 300 down. The keys must
    // stay with the dialog.
    Xdotool("mousemove 200 200 click 1");
    EXPECT_TRUE(PumpUntil([&] { return Application::IsActive() && Application::GetKeyWindow() == &dialog; }));
    dialog.Close();
    EXPECT_TRUE(PumpUntil([&] { return Application::IsActive() && Application::GetKeyWindow() == &owner; }));
}

// The functions and the decorations that a window's Motif hints allow.
std::pair<uint32_t, uint32_t> GetMotifHints(const TestWindow& window)
{
    // xprop prints the numbers after an equals sign, separated by commas, of which the first three
    // are read. If there is no such list, stoul throws on the empty word and the test fails.
    const std::string hints = RunWhilePumping({"xprop", "-id", window.Id(), "_MOTIF_WM_HINTS"});
    std::istringstream words(hints.substr(hints.find('=') + 1));
    std::string flags, functions, decorations;
    std::getline(words, flags, ',');
    std::getline(words, functions, ',');
    std::getline(words, decorations, ',');
    return {std::stoul(functions, nullptr, 16), std::stoul(decorations, nullptr, 16)};
}

TEST_F(ManagedDisplay, OnlyAResizableWindowCanBeMaximised)
{
    // The bits for resizing and maximising, 18 in all, and those for the handles and the button,
    // 68 in all. Masking with them leaves the other hints out of the comparison.
    constexpr uint32_t kResizeAndMaximize = 2 | 16, kHandlesAndMaximizeButton = 4 | 64;
    // A size fixed in one direction still leaves a window resizable; only fixing both does the
    // same as leaving out kResizable.
    const std::pair<uint32_t, bool> cases[] = {{kTitled | kClosable, false},
                                               {kStandard, true},
                                               {kStandard | kFixedHeight, true},
                                               {kStandard | kFixedWidth | kFixedHeight, false}};
    // A window that can be maximised, used below to tell when the window manager has got through
    // its requests.
    TestWindow reference({0, 0, 100, 100});
    reference.Present();
    for (const auto& [style, resizable] : cases)
    {
        TestWindow window({600, 100, 300, 200}, style);
        window.Present();
        const auto [functions, decorations] = GetMotifHints(window);
        EXPECT_EQ(functions & kResizeAndMaximize, resizable ? kResizeAndMaximize : 0) << style;
        EXPECT_EQ(decorations & kHandlesAndMaximizeButton, resizable ? kHandlesAndMaximizeButton : 0) << style;
        EXPECT_EQ(RunWhilePumping({"xprop", "-id", window.Id(), "_NET_WM_ALLOWED_ACTIONS"}).find("MAXIMIZE") !=
                      std::string::npos,
                  resizable)
            << style;

        // The window manager takes requests in turn, so it has turned down the first when it grants the second.
        AskToMaximize(window.GetDisplayId());
        AskToMaximize(reference.GetDisplayId());
        EXPECT_TRUE(PumpUntil([&] { return reference.IsZoomed(); }));
        EXPECT_TRUE(PumpUntil([&] { return window.IsZoomed() == resizable; })) << style;
        EXPECT_TRUE(resizable || window.GetFrame() == Rect(600, 100, 300, 200)) << style;
        // Put back for the next round, whose wait would otherwise end at once on the old state.
        reference.SetZoomed(false);
        EXPECT_TRUE(PumpUntil([&] { return !reference.IsZoomed(); }));
    }

    // Nor does the program maximise it, even before it is shown.
    TestWindow fixed({600, 100, 300, 200}, kTitled | kClosable);
    fixed.SetZoomed(true);
    fixed.Present();
    EXPECT_FALSE(fixed.IsZoomed());
    EXPECT_THAT(RunWhilePumping({"xprop", "-id", fixed.Id(), "_NET_WM_STATE"}), Not(HasSubstr("MAXIMIZED")));

    // A maximised window whose size becomes fixed keeps the size, and is no longer maximised.
    reference.SetZoomed(true);
    EXPECT_TRUE(PumpUntil([&] { return reference.IsZoomed(); }));
    // Kept before the style changes, as the window has to keep exactly this size.
    const Rect zoomed = reference.GetFrame();
    reference.SetStyleMask(kTitled | kClosable);
    Settle();
    EXPECT_FALSE(reference.IsZoomed());
    EXPECT_EQ(reference.GetFrame().width, zoomed.width);
    EXPECT_EQ(reference.GetFrame().height, zoomed.height);
    EXPECT_THAT(RunWhilePumping({"xprop", "-id", reference.Id(), "_NET_WM_STATE"}), Not(HasSubstr("MAXIMIZED")));
}

TEST(LostDisplay, EndsTheLoop)
{
    {
        const Display display;
        TestWindow window;
        window.Present();
        // Ends the connection of the client that made the window, which is ours, just as if the
        // display had gone away.
        Output({"xdotool", "windowkill", window.Id()});
        // The lost connection has to make RunOnce return false; otherwise this would not end.
        while (RunLoop::RunOnce())
            continue;
        // Calls on a window whose display is gone must do no harm, and a new window simply does
        // not open.
        window.SetFrame({1, 1, 1, 1});
        EXPECT_FALSE(TestWindow().IsOpen());
    }
    // The end of the loop must not outlast the display: with the flag still set, the loops of
    // later tests would end at once.
    EXPECT_FALSE(RunLoop::IsQuitting());
}

} // namespace
