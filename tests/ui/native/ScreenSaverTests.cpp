/*
 * Checks that a space typed just after the screen saver ends doesn't press the focused button,
 * while Return does, and that space works again after ten seconds on the test clock.
 */
#include "platform/Screen.h"
#include "tests/support/TestWindows.h"
#include "ui/controls/KXButton.h"

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

using ScreenSaver = PageTest;

TEST_F(ScreenSaver, TheSpaceThatEndsItPressesNoButtonForTenSeconds)
{
    KXButton* button = Place(m_pPage->AddButton(L"Go"), {10, 10, 110, 40});
    m_pPage->Listen(button, {EVENT_CLICK});
    button->SetFocus();
    PressKey(kKeySpace);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_CLICK));

    RunWhilePumping({"xset", "s", "activate"});
    // The switch is awaited, as xset returning doesn't mean that the application has seen the
    // change yet.
    ASSERT_TRUE(PumpUntil(platform::Screen::IsScreenSaverOn));
    RunWhilePumping({"xset", "s", "reset"});
    ASSERT_TRUE(PumpUntil([] { return !platform::Screen::IsScreenSaverOn(); }));
    PressKey(kKeySpace);
    EXPECT_THAT(m_pPage->TakeEvents(), IsEmpty());
    PressKey(kKeyReturn);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_CLICK));

    AdvanceClock(10'000);
    PressKey(kKeySpace);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_CLICK));
}

} // namespace
