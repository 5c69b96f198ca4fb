#include "tests/support/TestWindows.h"

namespace
{

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

class Input : public PageTest
{
protected:
    Spy* AddStop(KXCompositeWnd& parent)
    {
        Spy* control = AddChild(parent, {200, 0, 210, 10});
        control->SetTabStop(true);
        return control;
    }

    void PressAndRelease(KXPoint at)
    {
        m_pPanel->OnLButtonDown(at);
        m_pPanel->OnLButtonUp(at);
    }

    Spy* m_pPanel = AddChild(*m_pPage, {10, 10, 310, 210});
    Spy* m_pInner = AddChild(*m_pPanel, {0, 0, 100, 100});
};

TEST_F(Input, QuickNearbyClicksAreCounted)
{
    for (int click = 0; click < 5; ++click)
        PressAndRelease({click % 2 ? 18 : 10, 10});
    EXPECT_THAT(m_pInner->TakeLog(), ElementsAre("click", "double", "triple"));

    PressAndRelease({19, 10});
    for (const int pause : {501, 500})
    {
        AdvanceClock(pause);
        PressAndRelease({19, 10});
    }
    EXPECT_THAT(m_pInner->TakeLog(), ElementsAre("click", "click", "double"));

    m_pPanel->OnLButtonDown({50, 50});
    m_pPanel->OnLButtonUp({70, 50});
    for (int click = 0; click < 2; ++click)
    {
        m_pPanel->OnRButtonDown({50, 50});
        m_pPanel->OnRButtonUp({50, 50});
    }
    m_pPanel->OnMButtonDown({50, 50});
    m_pPanel->OnMButtonUp({50, 50});
    EXPECT_THAT(m_pInner->TakeLog(), ElementsAre("right", "middle"));
    EXPECT_THAT(m_pPanel->TakeLog(), IsEmpty());
}

TEST_F(Input, TheTopmostEnabledControlTakesTheClick)
{
    Spy* upper = AddChild(*m_pPanel, {0, 0, 100, 100});
    PressAndRelease({10, 10});
    upper->EnableWindow(false);
    PressAndRelease({10, 10});
    PressAndRelease({100, 10});
    for (Spy* spy : {upper, m_pInner, m_pPanel})
        EXPECT_THAT(spy->TakeLog(), ElementsAre("click"));
}

TEST_F(Input, TheCaptureHoldsMovesAndDefersTheLeave)
{
    MoveMouse({m_pInner, {1, 1}});
    MoveMouse({m_pInner, {2, 2}});
    m_pInner->SetCapture();
    MoveMouse({m_pPage, {4, 250}});
    AdvanceClock(200);
    EXPECT_EQ(m_pInner->m_ptLast, KXPoint(-6, 240));
    EXPECT_THAT(m_pInner->TakeLog(), ElementsAre("enter"));

    m_pInner->ReleaseCapture();
    AdvanceClock(200);
    EXPECT_THAT(m_pInner->TakeLog(), ElementsAre("leave"));
    EXPECT_THAT(m_pPanel->TakeLog(), ElementsAre("enter", "leave"));
}

TEST_F(Input, ContextMenusGoUnderThePointerOrToTheFocus)
{
    Spy* control = AddChild(*m_pPage, {320, 10, 360, 50});
    MoveMouse(control);
    control->TakeLog();
    control->SetSpecialLeftButtonDown();
    Click(control, kControl);
    EXPECT_THAT(control->TakeLog(), ElementsAre("menu"));
    EXPECT_EQ(control->m_ptLast, Spot(control).OnScreen());

    m_pInner->SetFocus();
    EXPECT_TRUE(m_pPage->OnContextMenu(m_pPage, {-1, -1}));
    EXPECT_THAT(m_pInner->TakeLog(), ElementsAre("menu"));
    EXPECT_FALSE(m_pPage->OnContextMenu(m_pPage, Spot(m_pPage, {1, 1}).OnScreen()));
}

TEST_F(Input, TabVisitsTheReachableStopsDepthFirst)
{
    Spy* first = AddStop(*m_pPanel);
    AddStop(*m_pPanel)->EnableWindow(false);
    Spy* second = AddStop(*m_pPanel);
    AddStop(*m_pInner);
    m_pInner->HideWindow();
    Spy* last = AddStop(*m_pPage);

    for (const KXWnd* expected : {first, second, last, first})
    {
        PressKey(kKeyTab);
        EXPECT_EQ(KXWnd::GetFocus(true).Get(), expected);
    }
    m_pPage->SetFocus();
    for (const KXWnd* expected : {last, second, first, last})
    {
        PressKey(kKeyTab, kShift);
        EXPECT_EQ(KXWnd::GetFocus(true).Get(), expected);
    }

    AddChild(*first)->SetFocus();
    PressKey(kKeyTab);
    EXPECT_EQ(KXWnd::GetFocus(true).Get(), second);
}

TEST_F(Input, AHoverMenuOpensWhereThePointerRestsAndOnlyAfterAMoveAgain)
{
    struct Hovering : Spy
    {
        void* GetShowAutoKillMenuItem(KXPoint point) override { return point.x < 50 ? this : nullptr; }
        bool OnShowAutoKillMenu(void*) override
        {
            ++m_nShown;
            return true;
        }

        int m_nShown = 0;
    };
    auto* control = AddChild<Hovering>(*m_pPage, {320, 10, 420, 50});
    // The last press, which outlives a test, must lie elsewhere.
    Click({m_pPage, {1, 1}});

    MoveMouse({control, {10, 10}});
    AdvanceClock(150);
    EXPECT_EQ(control->m_nShown, 0);
    AdvanceClock(100);
    EXPECT_EQ(control->m_nShown, 1);
    AdvanceClock(1000);
    EXPECT_EQ(control->m_nShown, 1);

    MoveMouse({control, {12, 10}});
    AdvanceClock(250);
    EXPECT_EQ(control->m_nShown, 2);
    MoveMouse({control, {14, 10}});
    MoveMouse({control, {60, 10}});
    AdvanceClock(250);
    EXPECT_EQ(control->m_nShown, 2);

    Click({control, {20, 10}});
    AdvanceClock(20);
    EXPECT_EQ(control->m_nShown, 3);
}

TEST_F(Input, EveryHandlerMayDeleteItsWholeWindow)
{
    const std::pair<std::string, std::function<void(Spy*)>> cases[] = {
        {"enter", [](Spy* spy) { MoveMouse(spy); }},
        {"leave", [](Spy* spy) { MoveMouse(spy), MoveMouseAway(); }},
        {"click", [](Spy* spy) { Click(spy); }},
        {"double", [](Spy* spy) { DoubleClick(spy); }},
        {"right", [](Spy* spy) { RightClick(spy); }},
        {"menu", [](Spy* spy) { spy->SetSpecialLeftButtonDown(), Click(spy, kControl); }},
        {"wheel", [](Spy* spy) { TurnWheel(spy, 1); }},
        {"char", [](Spy* spy) { spy->SetFocus(), Type(L"a"); }},
        {"timer 1", [](Spy* spy) { spy->SetTimer(1, 10), AdvanceClock(50); }},
    };
    for (const auto& testCase : cases)
    {
        m_pPage.Reset(new Page);
        Open(*m_pPage);
        Spy* spy = AddChild(*AddChild<KXControlWnd>(*m_pPage, {0, 0, 200, 200}), {0, 0, 100, 100});
        spy->m_Reaction = [&](const std::string& what) {
            if (what == testCase.first)
                m_pPage.Reset();
        };
        testCase.second(spy);
        EXPECT_FALSE(m_pPage.IsValid()) << testCase.first;
    }
}

} // namespace
