/*
 * Checks when a tooltip appears, where it is placed, what it shows and what makes it go. OwnerWnd
 * passes its mouse moves to a KXTooltipWnd, which asks the Provider for an item key and then for
 * text and picture, directly or on a worker thread. The fixture's helpers move the mouse, advance
 * the clock and look up the tooltip window that is on screen. The later fixtures delete that
 * tooltip, so that the one belonging to a button is tested alone.
 */
#include "core/threads/KXEvent.h"
#include "tests/support/Pictures.h"
#include "tests/support/UiTest.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXTooltipWnd.h"
#include "ui/window/KXControlsWnd.h"
#include "ui/window/KXUIGlobals.h"

#include <atomic>

using namespace test;

namespace
{

constexpr int kDelay = 750;
constexpr int kItemWidth = 50;

// Its items are columns of the screen.
struct Provider : ITooltipGetInfo
{
    // Only x counts: 10 and 40 both give item 0, and 60 gives item 1.
    KXTooltipKey GetTooltipItemKey(KXPoint point) override { return {point.x / kItemWidth}; }

    bool GetTooltipInfo(KXTooltipKey key, KXString& text, KXPtr<IKXImage>& image, bool& useThread) override
    {
        ++asked;
        useThread = threaded;
        return ITooltipGetInfo::GetTooltipInfo(key, text, image, useThread);
    }

    bool GetTooltipInfoThread(KXTooltipKey, KXString& text, KXPtr<IKXImage>& image) override
    {
        // Holds the worker until the test sets the event, which lets a test act while the answer
        // is still pending.
        proceed.Wait();
        // Added to the text that GetTooltipInfo has already filled in, hence "Tip, slowly".
        text += L", slowly";
        image.Assign(MakeImage(8, 8, kRed).release());
        finished = true;
        return true;
    }

    int asked = 0;
    bool threaded = false;
    KXEvent proceed;
    // Atomic because the worker writes it while the test's thread reads it.
    std::atomic<bool> finished = false;
};

struct OwnerWnd : KXControlsWnd
{
    void OnMouseMove(KXPoint point) override
    {
        KXControlsWnd::OnMouseMove(point);
        // The derived fixtures reset the tooltip, so it can be null here.
        if (tooltip)
            tooltip->RelayMouseMove(&provider);
    }

    Provider provider;
    // Declared after the provider it is given, and so destroyed before it.
    std::unique_ptr<KXTooltipWnd> tooltip = std::make_unique<KXTooltipWnd>();
};

class Tooltip : public UiTest
{
protected:
    explicit Tooltip(DisplayOptions options = {}) : UiTest(options)
    {
        // The owner starts at (100, 100), so a client point plus 100 each way is its place on the
        // screen.
        Open(m_Owner, {100, 100, 1200, Display::kHeight - 5});
        m_Owner.tooltip->Create(&m_Owner);
        m_Provider.m_strTooltipText = L"Tip";
        m_Provider.m_bTooltipDropShadow = false;
    }

    void Rest(KXPoint point, int milliseconds = kDelay)
    {
        MoveMouse({&m_Owner, point});
        AdvanceClock(milliseconds);
    }

    static KXWndPtr GetShown()
    {
        const std::vector<KXWndPtr> shown = FindWindows("KXTooltipWnd");
        return shown.empty() ? KXWndPtr() : shown.back();
    }

    KXRect ShowAt(KXPoint point)
    {
        Rest(point, 0);
        // Scroll closes a tip that is still up. The mouse may already be at the point, so the move
        // is then relayed by hand to start the delay again.
        m_Owner.tooltip->Scroll();
        m_Owner.tooltip->RelayMouseMove(&m_Provider);
        AdvanceClock(kDelay);
        return KXWindowRect(GetShown());
    }

    // Without the fade.
    static Screenshot Look()
    {
        if (const KXWndPtr shown = GetShown())
        {
            shown->StopAnimation();
            shown->Redraw();
        }
        return TakeScreenshot(GetShown());
    }

    OwnerWnd m_Owner;
    Provider& m_Provider = m_Owner.provider;
};

TEST_F(Tooltip, ComesWhenTheMouseRestsAndFollowsTheItems)
{
    Rest({10, 10}, kDelay - 50);
    // Each move restarts the delay: 1400 ms have passed in all, but only 700 since the last move.
    // The next 50 complete the 750.
    Rest({12, 10}, kDelay - 50);
    EXPECT_FALSE(GetShown());
    AdvanceClock(50);
    ASSERT_TRUE(GetShown());
    EXPECT_TRUE(m_Owner.GetHasFocus(true, true));

    Rest({40, 10}, 0);
    EXPECT_EQ(m_Provider.asked, 1);
    // A new item is asked for at once and the tip stays up. With rearming on, further down, the
    // tip closes and waits for the full delay again.
    Rest({60, 10}, 0);
    EXPECT_EQ(m_Provider.asked, 2);
    EXPECT_TRUE(GetShown());

    m_Owner.tooltip->SetRearmOnNewItem(true);
    Rest({40, 10}, 0);
    EXPECT_FALSE(GetShown());
    AdvanceClock(kDelay);
    EXPECT_TRUE(GetShown());
}

TEST_F(Tooltip, Goes)
{
    m_Owner.tooltip->SetAutoHideMS(1000);
    const std::function<void()> reasons[] = {[&] {
                                                 // Still the same item, but 60 pixels lower, and that
                                                 // is enough to close the tip.
                                                 Rest({10, 70}, 0);
                                             },
                                             [&] { AdvanceClock(1000); }, [&] { m_Owner.tooltip->Scroll(); },
                                             [&] { MoveMouseAway(), AdvanceClock(100); },
                                             [&] { m_Owner.HideWindow(), AdvanceClock(100); }};
    for (const auto& reason : reasons)
    {
        ASSERT_FALSE(ShowAt({10, 10}).IsEmpty()) << &reason - reasons;
        reason();
        EXPECT_FALSE(m_Owner.tooltip->IsWindow()) << &reason - reasons;
    }
}

TEST_F(Tooltip, IsSizedByItsContentAndPlacedClearOfThePointer)
{
    const KXSize text = MeasureText(L"Tip");
    const KXSize body(text.cx + 12, text.cy + 12);
    // The pointer is at (200, 200) on the screen; the tip goes 5 to its left and 20 below it.
    EXPECT_EQ(ShowAt({100, 100}), KXRect(KXPoint(195, 220), body));
    // The pointer is 20 above the display's lower edge, which leaves no room below, so the tip
    // ends 10 above the pointer.
    EXPECT_EQ(ShowAt({100, Display::kHeight - 120}).bottom, Display::kHeight - 30);

    m_Provider.m_ptTooltipShow = {600, 700};
    EXPECT_EQ(ShowAt({100, 100}), KXRect(KXPoint(594, 694), body));
    m_Provider.m_bTooltipDropShadow = true;
    EXPECT_EQ(ShowAt({100, 100}).Deflated(MakeImage(1, 1)->GetDropShadowMargins()), KXRect(KXPoint(594, 694), body));
    m_Provider.m_bTooltipDropShadow = false;

    m_Provider.m_pTooltipImage.Assign(MakeImage(400, 100, kRed).release());
    // The picture gets the height of the text and at most twice that as its width, not the four
    // times its shape would give. The 18 is the padding of 12 and a gap of 6.
    EXPECT_EQ(ShowAt({100, 100}).Size(), KXSize(2 * text.cy + text.cx + 18, body.cy));
    EXPECT_EQ(Look().Count(SwapRedAndBlue(kRed)), 2 * text.cy * text.cy);

    // A picture without a size counts as no picture.
    m_Provider.m_pTooltipImage->CreateSurface(0, 0);
    EXPECT_EQ(ShowAt({100, 100}).Size(), body);
    m_Provider.m_strTooltipText.Empty();
    EXPECT_TRUE(ShowAt({100, 100}).IsEmpty());

    m_Provider.m_strTooltipText = KXString(std::wstring(200, L'A'));
    const KXSize wrapped = ShowAt({100, 100}).Size();
    EXPECT_LE(wrapped.cx, 80 * MeasureText(L"A").cx + 12);
    // Lines break at 80 characters, so 200 make three: 80, 80 and 40.
    EXPECT_EQ(wrapped.cy, 3 * text.cy + 12);
}

TEST_F(Tooltip, WaitsForASlowProviderWithoutBlocking)
{
    m_Provider.threaded = true;
    Rest({10, 10});
    // A small move within the item does not abandon the worker.
    Rest({12, 10}, 200);
    EXPECT_FALSE(GetShown());
    m_Provider.proceed.Set();
    ASSERT_TRUE(PumpUntil([] { return GetShown().IsValid(); }));
    EXPECT_EQ(m_Owner.tooltip->GetText(), L"Tip, slowly");
    EXPECT_EQ(Look().Count(SwapRedAndBlue(kRed)), 8 * 8);
}

TEST_F(Tooltip, DropsWhatAnAbandonedWorkerBrings)
{
    m_Provider.threaded = true;
    Rest({10, 10});
    // Moving away and back gives up the waiting worker's request, so its late answer must not
    // bring up a tip.
    Rest({10, 200}, 0);
    Rest({10, 10}, 0);
    m_Provider.proceed.Set();
    ASSERT_TRUE(WaitUntil([&] { return m_Provider.finished.load(); }));
    AdvanceClock(100);
    EXPECT_FALSE(GetShown());

    // This time the window goes while the result is on its way.
    AdvanceClock(kDelay - 110);
    m_Owner.tooltip->ShowNow();
    m_Owner.tooltip.reset();
    AdvanceClock(100);
    EXPECT_FALSE(GetShown());
}

class ManagedTooltip : public Tooltip
{
protected:
    ManagedTooltip() : Tooltip({.windowManager = true}) { m_Owner.tooltip.reset(); }
};

TEST_F(ManagedTooltip, ComesAndGoesWithTheRealMouseAndLetsItThrough)
{
    struct CountingButton : KXButton
    {
        void ProcessClick() override { ++clicks; }
        int clicks = 0;
    };
    auto* button = m_Owner.AddControl(new CountingButton, /*owned=*/true);
    button->Create(&m_Owner, L"Large");
    m_Owner.LayoutControl(button, {20, 20, 320, 220});
    button->SetTooltip(L"A tooltip that lies over its button");
    const Spot spot(button, {30, 30});
    // Puts the tip right under the pointer. If it caught the mouse, the button would lose the
    // pointer and the click below.
    button->SetTooltipShowPoint(spot.OnScreen() - KXPoint(10, 5));

    Xdotool("mousemove " + spot.ToString());
    ASSERT_TRUE(PumpUntil([] { return GetShown().IsWindow(); }));
    Settle();
    ASSERT_TRUE(GetShown()->GetWindowRect().Contains(spot.OnScreen()));
    AdvanceClock(500);
    EXPECT_TRUE(GetShown());
    EXPECT_TRUE(m_Owner.GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/true));

    Xdotool("click 1");
    EXPECT_TRUE(PumpUntil([&] { return button->clicks == 1; }));
    Xdotool("mousemove 5 5");
    AdvanceClock(200);
    EXPECT_FALSE(GetShown());
}

class ControlTooltip : public Tooltip, public testing::WithParamInterface<int>
{
protected:
    ControlTooltip() : Tooltip({.scale = GetParam()}) { m_Owner.tooltip.reset(); }
};

TEST_P(ControlTooltip, LastsWhileTheMouseIsOverTheControl)
{
    const KXTypedWndPtr<KXButton> button = m_Owner.AddButton(L"Browse...");
    m_Owner.LayoutControl(button, KXUIGlobals::GetScaled(KXRect(20, 20, 120, 44)));
    m_Owner.LayoutControl(m_Owner.AddButton(L"What lies behind"), KXUIGlobals::GetScaled(KXRect(20, 52, 220, 76)));
    MoveMouse(button);
    AdvanceClock(kDelay);
    EXPECT_FALSE(GetShown());

    button->SetTooltip(L"Choose the encoder program.\nIt runs once for each file.");
    MoveMouse({button, {10, 10}});
    AdvanceClock(kDelay);
    ASSERT_TRUE(GetShown());
    // Clear of the pointer's picture, which is as large as the scale makes it.
    const KXRect body = KXWindowRect(GetShown()).Deflated(MakeImage(1, 1)->GetDropShadowMargins());
    // Offsets and padding grow with the scale: at 2 the tip is 10 to the left and 40 below.
    EXPECT_EQ(body.TopLeft(), KXMousePoint() + KXPoint(KXUIGlobals::GetScaled(-5), KXUIGlobals::GetScaled(20)));
    const KXSize text = MeasureText(L"Choose the encoder program.\nIt runs once for each file.", nullptr, TEXT_LEFT);
    EXPECT_EQ(body.Size(), KXSize(text.cx + 2 * KXUIGlobals::GetScaled(6), text.cy + 2 * KXUIGlobals::GetScaled(6)));
    const int width = Look().Width();
    Screenshot({100, 100, 320 * GetParam(), 120 * GetParam()}).Save("tooltip-" + std::to_string(GetParam()));

    // Changing the text of a visible tip resizes it in place, without a new delay.
    button->SetTooltip(L"Short");
    EXPECT_LT(Look().Width(), width / 2);
    // The point (2, 2) lies outside the button, which starts at (20, 20) or further in.
    Rest({2, 2}, 100);
    EXPECT_FALSE(GetShown());
}

INSTANTIATE_TEST_SUITE_P(Scales, ControlTooltip, testing::Values(1, 2));

} // namespace
