/*
 * Checks scrollbars and middle-button scrolling through simulated input with a controlled clock,
 * and through real input from xdotool. A view of 300 by 250 holds the pair of bars, and the page
 * records the scroll events of the vertical one in m_Values, so tests can check the reported
 * positions as well as the current one. The bar pointer is fetched after the bars have been
 * updated, and again whenever they were deleted. Two smaller groups cover the arithmetic of
 * scrolling an item into view and the speed of middle-button scrolling.
 */
#include "core/services/Services.h"
#include "tests/support/TestWindows.h"
#include "ui/controls/CMiddleScrollHelper.h"
#include "ui/controls/KXScrollbarCustomControlHelper.h"

namespace
{

using namespace test;
using testing::ElementsAre;

// The farthest position the bar reaches with this range is 1000, one more than the value here, as
// the drag and the call with 5000 show.
constexpr int kRange = 999;
constexpr int kPage = 100;
// An arrow press or a wheel notch moves three lines, so 6 positions.
constexpr int kLine = 2;

struct ScrolledView : KXControlWnd
{
    void OnLayout(CLayoutHelper& layout) override
    {
        // The bars take their strips first, and only what they leave becomes the content. The
        // other order would put the content beneath them.
        m_bars.PositionScrollbars(layout, 0);
        m_rcContent = layout.LayoutRemaining();
    }

    KXScrollbarCustomControlHelper m_bars{GetKXSkinning()};
    KXRect m_rcContent;
};

class Scrollbar : public PageTest
{
protected:
    Scrollbar()
    {
        // Has to come first, since the vertical bar can be fetched only once this has set the bars
        // up.
        Update(SCROLLBAR_NEVER, SCROLLBAR_AUTOMATIC);
        m_pBar = m_pView->m_bars.GetVertical().Get();
        m_pPage->Listen(m_pBar, {EVENT_SCROLL});
    }

    void Update(SCROLLBAR_MODES horizontal, SCROLLBAR_MODES vertical)
    {
        // Both bars get the same numbers and start at position 0, so calling this also resets a
        // bar that was scrolled.
        m_pView->m_bars.UpdateScrollbars(m_pView, horizontal, kRange, 0, kPage, kLine, vertical, kRange, 0, kPage,
                                         kLine,
                                         /*pageSteps=*/false);
        m_pView->Layout();
        Settle();
    }

    // While the vertical bar stands alone it is 250 high: 5 hits the upper arrow, 245 the lower
    // one, and 125 the middle of the track, which stands for position 500.
    Spot At(int y) const { return {m_pBar, {5, y}}; }

    ScrolledView* m_pView = AddChild<ScrolledView>(*m_pPage, {10, 10, 310, 260});
    KXScrollbar* m_pBar = nullptr;
};

TEST_F(Scrollbar, ArrowsStepAndRepeat)
{
    m_pView->SetFocus();
    MouseDown(At(245));
    AdvanceClock(300);
    // After 300 ms there is still only the step of the press itself, so the repeat has to wait
    // longer than that.
    EXPECT_THAT(m_pPage->m_Values, ElementsAre(3 * kLine));
    EXPECT_TRUE(PumpUntil([this] { return m_pBar->GetPosition() >= 10 * 3 * kLine; }));
    MouseUp(At(245));
    // Pressing the bar must not take the focus from the view that it scrolls.
    EXPECT_TRUE(m_pView->GetHasFocus(false, true));

    const int position = m_pBar->GetPosition();
    AdvanceClock(500);
    Click(At(5));
    EXPECT_EQ(m_pBar->GetPosition(), position - 3 * kLine);
}

TEST_F(Scrollbar, TheTrackPagesUntilTheThumbReachesThePointer)
{
    MouseDown(At(125));
    AdvanceClock(450);
    EXPECT_EQ(m_pBar->GetPosition(), kPage);
    AdvanceClock(1500);
    MouseUp(At(125));
    // The first page comes with the press and the others with the repeat. The last step is cut
    // short near 500, where the thumb meets the pointer, instead of going on to the end.
    EXPECT_THAT(m_pPage->m_Values, ElementsAre(100, 200, 300, 400, testing::AllOf(testing::Ge(495), testing::Le(500))));
}

TEST_F(Scrollbar, TheThumbFollowsADragBeyondTheBar)
{
    // Three pixels below the upper arrow lies the thumb while the position is 0. The press takes
    // hold of it without moving it, and the wheel is refused during the drag.
    MouseDown(At(m_pBar->GetSize() + 3));
    EXPECT_EQ(m_pBar->GetPosition(), 0);
    EXPECT_FALSE(m_pBar->MouseWheel(-WHEEL_DELTA));
    // The pointer is left of the bar and far below it. The drag goes on and stops at the end of
    // the range, then at 0 when the pointer is above the bar.
    DragTo({m_pBar, {-100, 600}});
    EXPECT_EQ(m_pBar->GetPosition(), kRange + 1);
    DragTo(At(-50));
    MouseUp(At(-50));
    EXPECT_EQ(m_pBar->GetPosition(), 0);

    // With Shift the thumb jumps to the pointer instead of paging, so the middle of the track
    // gives about half of 1000.
    Click(At(125), kShift);
    EXPECT_NEAR(m_pBar->GetPosition(), 500, 5);
}

TEST_F(Scrollbar, RealInputRepeatsPagesAndDrags)
{
    Xdotool("mousemove " + At(245).ToString() + " mousedown 1");
    EXPECT_TRUE(PumpUntil([this] { return m_pBar->GetPosition() >= 3 * 3 * kLine; }));
    Xdotool("mouseup 1");

    m_pBar->SetPosition(0, /*redraw=*/true);
    Xdotool("mousemove " + At(125).ToString() + " mousedown 1");
    // The pages stop at 400 and then near 500, so a position above 400 means that the thumb has
    // arrived under the pointer.
    EXPECT_TRUE(PumpUntil([this] { return m_pBar->GetPosition() > 4 * kPage; }));
    Xdotool("mouseup 1");

    // The pointer has not moved since, so this press lands on the thumb and starts a drag rather
    // than another page.
    Xdotool("mousedown 1 mousemove " + At(700).ToString() + " mouseup 1");
    EXPECT_TRUE(PumpUntil([this] { return m_pBar->GetPosition() == kRange + 1 && !m_pBar->GetHasCapture(); }));
}

// One pixel of the track stands for about 150 positions here.
TEST_F(Scrollbar, APressOnTheThumbKeepsThePositionThatOnlyMotionChanges)
{
    m_pView->m_bars.UpdateScrollbars(m_pView, SCROLLBAR_NEVER, 0, 0, 0, 0, SCROLLBAR_AUTOMATIC, 30000, 1000, 250, 1,
                                     /*pageSteps=*/false);
    Settle();
    const auto await = [this](int position) {
        EXPECT_TRUE(PumpUntil([&] { return m_pBar->GetPosition() == position && !m_pBar->GetHasCapture(); }))
            << m_pBar->GetPosition();
    };
    Xdotool("mousemove " + Spot(m_pBar, m_pBar->GetThumbRect().CenterPoint()).ToString() + " click 5");
    // One wheel step adds three lines of 1 to the starting position of 1000. No pixel needs to
    // stand for 1003 exactly, so a press that recomputed the position from the pointer would lose
    // it.
    await(1003);
    Xdotool("click 1");
    await(1003);

    Xdotool("mousedown 1 mousemove_relative 0 40");
    EXPECT_TRUE(PumpUntil([this] { return m_pBar->GetPosition() > 1003; }));
    // Back at the point of the press, the drag has to restore 1003 itself and not the nearest
    // position that a pixel stands for.
    Xdotool("mousemove_relative -- 0 -40");
    EXPECT_TRUE(PumpUntil([this] { return m_pBar->GetPosition() == 1003; }));
    Xdotool("mousemove_relative -- 0 -1 mouseup 1");
    await(m_pBar->GetPosition());
    EXPECT_LT(m_pBar->GetPosition(), 1003);
    ASSERT_GE(m_pPage->m_Values.size(), 4u);
    EXPECT_EQ(m_pPage->m_Values[0], 1003);
    // The last value belongs to the move of one pixel upwards, so the one before it is the return
    // to the start.
    EXPECT_EQ(m_pPage->m_Values.end()[-2], 1003);

    // Wherever the thumb is put, the position found for it draws it there.
    for (int pixel = 0; pixel < 10; ++pixel)
    {
        const KXRect before = m_pBar->GetThumbRect();
        // The first pass drags far upwards, which leaves the thumb right below the arrow. Each
        // later pass moves it by one pixel, and rounding from pixel to position and back must
        // neither lose nor add one.
        Drag(Spot(m_pBar, before.CenterPoint()),
             Spot(m_pBar, before.CenterPoint() + KXPoint(0, pixel == 0 ? -300 : 1)));
        EXPECT_EQ(m_pBar->GetThumbRect().top, pixel == 0 ? m_pBar->GetSize() : before.top + 1) << pixel;
    }
}

TEST_F(Scrollbar, ABarShownWithNothingToScrollStaysPut)
{
    m_pView->m_bars.UpdateScrollbars(m_pView, SCROLLBAR_NEVER, 0, 0, 0, 0, SCROLLBAR_ALWAYS, 0, 0, 0, kLine,
                                     /*pageSteps=*/false);
    Settle();
    ASSERT_TRUE(m_pBar->IsWindowVisible(false, false));
    Xdotool("mousemove " + At(245).ToString() + " click 1 click 5 mousemove " + At(5).ToString() + " click 1");
    EXPECT_TRUE(PumpUntil([this] { return !m_pBar->GetHasCapture(); }));
    AdvanceClock(500);
    // The end of the range is 0, so 7 is cut to 0. Nothing changes, and hence the call returns
    // false and sends no event.
    EXPECT_FALSE(m_pBar->SetPosition(7, /*redraw=*/true));
    EXPECT_EQ(m_pBar->GetPosition(), 0);
    EXPECT_THAT(m_pPage->m_Values, testing::IsEmpty());
}

TEST_F(Scrollbar, TheWheelMovesLinesOrPages)
{
    TurnWheel(m_pBar, -2);
    m_pBar->MouseWheel(WHEEL_DELTA / 2);
    m_pBar->SetPageSteps(true);
    m_pBar->MouseWheel(-1);
    m_pBar->SetPosition(5000, /*redraw=*/true);
    EXPECT_FALSE(m_pBar->SetPosition(5000, /*redraw=*/true));
    m_pView->ModifyStyle(0, WS_DISABLED, 0);
    EXPECT_FALSE(m_pBar->MouseWheel(WHEEL_DELTA));
    // Two notches give 2 * 3 * 2 = 12, and half a notch back takes off 3. In page mode even 1 of
    // the 120 units of a notch moves a whole page, from 9 to 109. The 5000 is cut to 1000, and the
    // repeated call and the wheel on a disabled view add nothing.
    EXPECT_THAT(m_pPage->m_Values, ElementsAre(12, 9, 109, kRange + 1));
}

TEST_F(Scrollbar, IsRequiredOnlyWithSomethingToScrollAndRoom)
{
    const struct
    {
        int maximum;
        unsigned page;
        bool required;
    } cases[] = {{110, 10, true}, {10, 10, true}, {9, 10, false}, {50, 0, true}, {100, 0, false}, {0, 0, false}};
    for (const auto& [maximum, page, required] : cases)
    {
        const SCROLLINFO info{sizeof info, SIF_ALL, 0, maximum, page, 0, 0};
        m_pBar->Update(&info, /*mayShow=*/true);
        EXPECT_EQ(m_pBar->IsWindowVisible(false, false), required) << maximum << ", " << page;
    }
    m_pBar->SetScrollbarMode(SCROLLBAR_ALWAYS);
    // The last case left nothing to scroll, yet this mode requires the bar all the same. Its track
    // then uses the image for a bar that is not needed.
    EXPECT_TRUE(m_pBar->GetRequired());
    EXPECT_EQ(m_pBar->GetImage(KXScrollbar::GRAB_TRACK, {}, {}), KXScrollbar::IMAGE_NOT_REQUIRED);

    Update(SCROLLBAR_NEVER, SCROLLBAR_AUTOMATIC);
    // The range would need a bar again, but an area only twice as wide as the bar has no room for
    // one.
    const KXRect narrow(0, 0, 2 * m_pBar->GetSize(), 500);
    EXPECT_FALSE(m_pBar->GetRequired(&narrow));
}

TEST_F(Scrollbar, BarsAndCornerShareTheEdges)
{
    const KXWndPtr corner = m_pView->m_bars.GetStump();
    const int size = m_pBar->GetSize();
    // The constructor has already set the bars up, so there is nothing left to create.
    EXPECT_FALSE(m_pView->m_bars.CreateScrollbars(m_pView));
    EXPECT_EQ(m_pBar->GetParentRect(), KXRect(300 - size, 0, 300, 250));
    EXPECT_FALSE(corner->IsWindowVisible(false, false));

    Update(SCROLLBAR_ALWAYS, SCROLLBAR_ALWAYS);
    EXPECT_EQ(m_pView->m_rcContent, KXRect(0, 0, 300 - size, 250 - size));
    // With both bars shown, each gives up its end at the corner, and the square between them
    // covers the gap.
    EXPECT_EQ(corner->GetParentRect(), KXRect(300 - size, 250 - size, 300, 250));
    EXPECT_EQ(m_pBar->GetParentRect().bottom, 250 - size);

    // At a width of 39 the vertical bar gives way, and the horizontal one then runs the full width
    // without a corner.
    m_pView->SetWindowPos({0, 0, 39, 100}, 0);
    EXPECT_FALSE(m_pBar->IsWindowVisible(false, false));
    EXPECT_EQ(m_pView->m_bars.GetHorizontal()->GetParentRect(), KXRect(0, 100 - size, 39, 100));
}

TEST_F(Scrollbar, GrowsWhileThePointerRestsOnIt)
{
    const int size = m_pBar->GetSize();
    m_pBar->SetEnlargeShift(1);
    MoveMouse(m_pBar);
    AdvanceClock(300);
    // A shift of 1 doubles the width.
    EXPECT_EQ(m_pBar->GetParentRect().Width(), 2 * size);
    MoveMouseAway();
    EXPECT_EQ(m_pBar->GetParentRect().Width(), size);
}

TEST_F(Scrollbar, ACallbackMayDeleteTheBar)
{
    const std::function<void()> actions[] = {
        [this] { MouseDown(At(245)); },
        [this] { TurnWheel(m_pBar, -1); },
        [this] {
            // The release is given as a point of the view, which outlives the bar that the drag
            // deletes.
            Drag(At(m_pBar->GetSize() + 3), {m_pView, {290, 200}});
        },
    };
    m_pPage->m_Reaction = [this] { m_pView->RemoveAllControls(); };
    for (const auto& action : actions)
    {
        action();
        // Leaves time for a repeat still pending from the press, which must not reach the deleted
        // bar.
        AdvanceClock(600);
        EXPECT_EQ(m_pView->GetControlCount(), 0);
        Update(SCROLLBAR_NEVER, SCROLLBAR_AUTOMATIC);
        // The old pointer dangles after the deletion, so both it and the listener have to be
        // renewed before the next action.
        m_pBar = m_pView->m_bars.GetVertical().Get();
        m_pPage->Listen(m_pBar, {EVENT_SCROLL});
    }
}

TEST(EnsureVisibleScroll, MovesAsLittleAsPossible)
{
    const struct
    {
        int top, bottom;
        bool place, allowNegative;
        // The view shows 200 to 300 and keeps a margin of 5. An item at 100 gives 100 - 5 = 95,
        // one ending at 420 gives 420 + 5 - 100 = 325, and one too tall to fit is aligned by its
        // top. With place set, the item is centred: 410 - 50 = 360, and 20 - 50 = -30, which
        // becomes 0 unless negative results are allowed.
        int expected;
    } cases[] = {
        {220, 240, false, false, 200}, {100, 120, false, false, 95}, {400, 420, false, false, 325},
        {400, 600, false, false, 395}, {2, 20, false, false, 0},     {400, 420, true, false, 360},
        {10, 30, true, false, 0},      {10, 30, true, true, -30},
    };
    for (const auto& [top, bottom, place, allowNegative, expected] : cases)
    {
        EXPECT_EQ(KXScrollbarHelpers::GetEnsureVisibleScrollY({0, 0, 50, 100}, 200, top, bottom, 5, place,
                                                              allowNegative, 0.5f),
                  expected);
    }
}

class MiddleScroll : public PageTest
{
protected:
    KXTypedWndPtr<CMiddleScrollHelper> Start(int axes, int divisor = 5)
    {
        MoveMouse(m_start);
        return CMiddleScrollHelper::Start(nullptr, m_pPage, m_start.OnScreen(), divisor, 30, axes);
    }

    KXPoint GetSpeedAt(CMiddleScrollHelper& helper, KXPoint distance)
    {
        MoveMouse({m_pPage, m_start.point + distance});
        helper.SetMyCursor();
        return helper.GetSpeed();
    }

    Spot m_start{m_pPage};
};

TEST_F(MiddleScroll, SpeedGrowsWithTheDistanceUntilAPress)
{
    EXPECT_FALSE(Start(0));

    const auto helper = Start(CMiddleScrollHelper::AXIS_VERTICAL | CMiddleScrollHelper::AXIS_HORIZONTAL, 20);
    EXPECT_EQ(helper->GetWindowRect(), KXRect(-17, -17, 19, 19).Moved(m_start.OnScreen()));
    // A distance of 16 still rests, while 17 already gives a speed of 1, although 17 / 20 would be
    // 0. Farther out the quotient is cut towards zero: -79 / 20 gives -3.
    EXPECT_EQ(GetSpeedAt(*helper, {16, -17}), KXPoint(0, -1));
    EXPECT_EQ(GetSpeedAt(*helper, {-79, 100}), KXPoint(-3, 5));
    MouseDown(helper);
    EXPECT_FALSE(helper);
}

TEST_F(MiddleScroll, AReleaseEndsItOnlyAfterAMove)
{
    const auto helper = Start(CMiddleScrollHelper::AXIS_VERTICAL);
    helper->OnMButtonUp({});
    ASSERT_TRUE(helper);
    // Only the vertical axis is on, so a sideways move gives no speed. It still counts as a move,
    // and the next release therefore ends the scrolling.
    EXPECT_EQ(GetSpeedAt(*helper, {40, 0}), KXPoint());
    helper->OnMButtonUp({});
    EXPECT_FALSE(helper);
}

} // namespace
