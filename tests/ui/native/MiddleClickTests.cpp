/*
 * Drives a list with xdotool's pointer and key input to check the scrolling that a middle click
 * starts. The fixture fills a list that overflows its view. Each test clicks button 2 on it, waits
 * until the scroll helper window exists and the list stands still, then moves the pointer away and
 * watches the scroll position. A round has to end the mode before the next one begins, since a
 * further middle click would end it instead of starting it.
 */
#include "tests/support/TestWindows.h"
#include "ui/report/KXListReportCtrl.h"

#include <climits>

using namespace test;

namespace
{

class MiddleClick : public PageTest
{
protected:
    MiddleClick() : PageTest({.windowManager = true})
    {
        m_pList = AddChild<KXListReportCtrl>(*m_pPage, {10, 10, 390, 290});
        // Wider than the view, so the list scrolls both ways.
        m_pList->InsertColumn(INT_MAX, L"Name", COLUMN_LEFT, 1200);
        for (int row = 0; row < 500; ++row)
            m_pList->InsertItem(row, KXFormatString(L"r%d", row));
        Settle();
    }

    static bool IsScrolling() { return !FindWindows("CMiddleScrollHelper").empty(); }

    KXListReportCtrl* m_pList;
};

TEST_F(MiddleClick, AMoveAwayFromAPressScrollsTheListUntilAClickOrAKey)
{
    const KXPoint start = Spot(m_pList).OnScreen();
    const std::string away = std::to_string(start.x) + " " + std::to_string(start.y + 100);
    for (const char* ending : {"click 1", "key Escape", "click 2"})
    {
        Xdotool("mousemove " + Spot(m_pList).ToString() + " click 2");
        // The press also brings its row into view.
        ASSERT_TRUE(PumpUntil([&] { return IsScrolling() && !m_pList->GetScrollAnimating(); })) << ending;
        // Read after the list has come to rest, so that bringing the row into view isn't counted
        // as scrolling by the mode.
        const int before = m_pList->GetScrollY();
        AdvanceClock(300);
        EXPECT_EQ(m_pList->GetScrollY(), before) << "a press and a release without a move only start it";

        Xdotool("mousemove " + away);
        EXPECT_TRUE(PumpUntil([&] { return m_pList->GetScrollY() > before + 100; })) << ending;
        Xdotool(ending);
        EXPECT_TRUE(PumpUntil([&] { return !IsScrolling() && !m_pList->GetScrollAnimating(); })) << ending;
        const int after = m_pList->GetScrollY();
        AdvanceClock(300);
        EXPECT_EQ(m_pList->GetScrollY(), after) << ending;
    }
}

TEST_F(MiddleClick, AMoveSidewaysScrollsTheListSideways)
{
    const KXPoint start = Spot(m_pList).OnScreen();
    // Right comes first: the second round needs the distance gained by the first, as a list at its
    // left end could not scroll further left.
    for (const int side : {100, -100})
    {
        Xdotool("mousemove " + Spot(m_pList).ToString() + " click 2");
        ASSERT_TRUE(PumpUntil([&] { return IsScrolling() && !m_pList->GetScrollAnimating(); })) << side;
        const KXPoint before(m_pList->GetScrollX(), m_pList->GetScrollY());

        Xdotool("mousemove " + std::to_string(start.x + side) + " " + std::to_string(start.y));
        if (side > 0)
            EXPECT_TRUE(PumpUntil([&] { return m_pList->GetScrollX() > before.x + 100; }));
        else
            EXPECT_TRUE(PumpUntil([&] { return m_pList->GetScrollX() < before.x; }));
        EXPECT_EQ(m_pList->GetScrollY(), before.y) << "a move sideways scrolls only sideways";
        Xdotool("key Escape");
        EXPECT_TRUE(PumpUntil([&] { return !IsScrolling() && !m_pList->GetScrollAnimating(); })) << side;
    }
}

} // namespace
