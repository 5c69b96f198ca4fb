/*
 * Drives message boxes and wait messages from outside, with xdotool for input and with xwininfo
 * and screenshots to see the display. The box test queues its checks with Later ahead of the call
 * that blocks, and those checks close the box so that the call can return. The wait message tests
 * poll without pumping, so the window has to paint, take input and call back while the test's own
 * loop stands still.
 */
#include "core/app/HostHelpers.h"
#include "core/services/IKXMessageBoxHelper.h"
#include "core/services/Services.h"
#include "tests/support/UiTest.h"
#include "ui/window/KXControlsWnd.h"

#include <atomic>

using namespace test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

class Messages : public UiTest, public IKXWaitMessageCallback
{
protected:
    Messages() : UiTest({.windowManager = true}) {}

    bool KXWaitMessage_Cancel() override { return ++m_nCancels; }

    // Empty while there is none. None of this runs the loop of this process.
    static platform::Rect FindWaitWindow()
    {
        const std::string out = test::Run({"xwininfo", "-name", "Orvane"}).out;
        const auto number = [&](const std::string& label) {
            return std::stoi(out.substr(out.find(label) + label.size()));
        };
        // Has to come before number is used: without the labels, find gives npos and stoi would be
        // handed the wrong text.
        if (out.find("IsViewable") == out.npos)
            return {};
        return {number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
                number("Height:")};
    }

    // Atomic, as the test polls it while the callback may run on another thread.
    std::atomic<int> m_nCancels = 0;
};

TEST_F(Messages, ABoxIsModalOverTheFocusedWindow)
{
    KXControlsWnd owner;
    Open(owner, {100, 100, 800, 600});
    CaptureStderr();
    for (const char* key : {"key Return", "key Escape"})
    {
        Later([&] {
            const std::vector<KXWndPtr> boxes = FindWindows("KXPopupWnd");
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_FALSE(owner.GetWindowEnabled());
            EXPECT_THAT(RunWhilePumping({"xwininfo", "-name", "Warning"}), testing::HasSubstr("IsViewable"));
            TakeScreenshot(boxes[0]).Save("message-box");
            Xdotool(key);
            EXPECT_TRUE(PumpUntil([&] { return !boxes[0].IsWindow(); }));
        });
        IMB(L"Can't open link:\r\n\r\nhttps://example.org/", L"Warning");
        EXPECT_TRUE(owner.GetWindowEnabled());
    }
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(Messages, AWaitMessageIsPaintedAndCancelledWhileNothingIsPumped)
{
    std::unique_ptr<IKXWaitMessage> message(
        GetKXMessageBoxHelper()->ShowWaitMessage(L"Downloading a package...", 1, this));
    platform::Rect area;
    ASSERT_TRUE(WaitUntil([&] { return !(area = FindWaitWindow()).IsEmpty(); }));
    const uint32_t back = SwapRedAndBlue(GetKXColor(VQ_COLOR_DIALOG_BACK));
    const auto countInk = [&] { return area.width * area.height - Screenshot(area).Count(back); };
    // Ink on less than half of the area means that the background is painted too.
    ASSERT_TRUE(WaitUntil([&] { return countInk() > 0 && countInk() < area.width * area.height / 2; }));

    const int ink = countInk();
    message->Update(L"Downloading a package...", L"1.2 of 2.8 MB", 42.9);
    EXPECT_TRUE(WaitUntil([&] { return countInk() > ink; }));
    Screenshot(area).Save("wait-message");

    // Return, a click 30 left of and 18 above the bottom right corner, and Escape follow each
    // other, yet the count has to end at 1. The window stays until the message is destroyed.
    Output({"xdotool", "key", "Return", "mousemove", std::to_string(area.Right() - 30),
            std::to_string(area.Bottom() - 18), "click", "1", "key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return m_nCancels > 0; }));
    EXPECT_FALSE(FindWaitWindow().IsEmpty());
    message.reset();
    EXPECT_TRUE(WaitUntil([] { return FindWaitWindow().IsEmpty(); }));
    EXPECT_EQ(m_nCancels, 1);
}

TEST_F(Messages, AWaitMessageIsPrintedWhenTheDisplayDoesNotAnswer)
{
    setenv("DISPLAY", "no display", 1);
    CaptureStderr();
    const std::unique_ptr<IKXWaitMessage> message(GetKXMessageBoxHelper()->ShowWaitMessage(L"Working...", 1, this));
    // Descriptor 2 is the capture file by now. The text has to arrive before GetCapturedStderr,
    // which ends the capture.
    WaitUntil([] { return !ReadFile("/proc/self/fd/2").empty(); });
    EXPECT_EQ(GetCapturedStderr(), "Working...\n");
}

} // namespace
