/*
 * Drives buttons, check boxes, radio groups and static texts on a page window with simulated mouse
 * and key input, then checks the events, draw states, pixels and ideal sizes that result. Button,
 * Checkbox and Static are aliases of one fixture and differ only as suite names, while Radio adds
 * a laid-out group of choices. A test names the events it wants with Listen, acts, and reads them
 * with TakeEvents, which also empties the record, so each check sees only what came since the last
 * one. Time-dependent behaviour is stepped with AdvanceClock or awaited with the pumping helpers.
 */
#include "core/services/IKXSkinning.h"
#include "tests/support/Pictures.h"
#include "tests/support/TestWindows.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/controls/KXRadioArray.h"
#include "ui/controls/KXStatic.h"
#include "ui/window/CGDIBuffer.h"

#include <sys/stat.h>

namespace
{

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using Modes = KXWnd::EInteractiveModes;
using States = KXButtonBase::EDrawStates;

// The row is 300 wide and 24 high in page coordinates. kOnBox is relative to the control: y = 12
// is half the row's height.
constexpr KXRect kRow(10, 10, 310, 34);
constexpr KXPoint kOnBox(6, 12);

// Fixes the width and asks for the height that goes with it, which shows whether a caption wraps.
KXSize GetIdealSizeAt(KXWnd* control, int width)
{
    KXWndIdealSizeInfo info{width, -1, KXWndIdealSizeInfo::REQUEST_HEIGHT};
    return control->GetIdealSize(&info);
}

using Button = PageTest;

TEST_F(Button, ClicksByMouseAndKeys)
{
    // Listen comes before the input, and the double click is expected to yield one EVENT_CLICK
    // followed by EVENT_DOUBLE_CLICK, not two clicks.
    KXButton* button = Place(m_pPage->AddButton(L"Go"), kRow);
    m_pPage->Listen(button, {EVENT_CLICK, EVENT_DOUBLE_CLICK, EVENT_RIGHT_BUTTON_UP});

    DoubleClick(button);
    RightClick(button);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_CLICK, EVENT_DOUBLE_CLICK, EVENT_RIGHT_BUTTON_UP));

    // The release at y = -2 is above the top edge, so the press is abandoned: no click is fired,
    // but the capture must still be given up.
    MouseDown({button, {2, 2}});
    EXPECT_EQ(button->GetDrawState(), States::Pressed);
    MouseUp({button, {2, -2}});
    EXPECT_THAT(m_pPage->TakeEvents(), IsEmpty());
    EXPECT_FALSE(button->GetHasCapture());

    // PressKey names no target, so this relies on the button having the focus after the mouse
    // input. Three keys give two clicks, as Return and Space count and A does not.
    for (const int key : {kKeyReturn, kKeySpace, kKeyA})
        PressKey(key);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_CLICK, EVENT_CLICK));

    button->EnableWindow(false);
    PressKey(kKeyReturn);
    Click(button);
    EXPECT_THAT(m_pPage->TakeEvents(), IsEmpty());
}

// Opens up the hold and hover settings of KXButton and records what the button does: its state at
// each hold tick and the length of each fade it asks for.
struct SpecialButton : KXButton
{
    using KXButton::m_bHoverMenu;
    using KXButton::m_nHoldDownDelayMs;
    using KXButton::m_nHoldDownIntervalMs;

    void ProcessHoldDown() override
    {
        // As a paint from a tick's handler would show it.
        UpdateDrawState(KXMousePoint(this));
        m_StatesAtTicks.push_back(GetDrawState());
        // The base must still run, since EVENT_HOLD_DOWN is expected from the ticks as well as the
        // recorded states.
        KXButton::ProcessHoldDown();
    }

    bool Animate(int durationMs, KXRect) override
    {
        // The base is not called, so no fade runs and the test sees only the requested durations.
        m_Fades.push_back(durationMs);
        return true;
    }

    std::vector<int> m_Fades;
    std::vector<States> m_StatesAtTicks;
};

TEST_F(Button, FadesOnlyWhenItsStateChanges)
{
    auto* button = AddChild<SpecialButton>(*m_pPage, kRow);
    // The first paint shows the normal state without a fade.
    button->Redraw();
    Settle();
    EXPECT_THAT(button->m_Fades, ElementsAre());
    // Entering the button asks for a fade of 150 ms and leaving it for one of 250 ms. The list is
    // checked once at the end, so an extra fade in between would fail too.
    MoveMouse(button);
    button->Redraw();
    Settle();
    EXPECT_EQ(button->GetDrawState(), States::Over);
    MoveMouseAway();
    EXPECT_THAT(button->m_Fades, ElementsAre(150, 250));
}

TEST_F(Button, HoldingItDownRepeatsInsteadOfClicking)
{
    auto* button = AddChild<SpecialButton>(*m_pPage, kRow);
    button->m_nHoldDownDelayMs = 400;
    button->m_nHoldDownIntervalMs = 200;
    m_pPage->Listen(button, {EVENT_CLICK, EVENT_HOLD_DOWN});

    MouseDown(button);
    // With a delay of 400 and an interval of 200, ticks fall at 400 and 600, and the next would be
    // due at 800. The release at 700 brings the third, and the 500 ms after it must add none.
    // EVENT_CLICK is listened for as well, so its absence is checked.
    AdvanceClock(700);
    MouseUp(button);
    AdvanceClock(500);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_HOLD_DOWN, EVENT_HOLD_DOWN, EVENT_HOLD_DOWN));
    // The last tick, on the release, still finds the button pressed.
    EXPECT_THAT(button->m_StatesAtTicks, ElementsAre(States::Pressed, States::Pressed, States::Pressed));
    EXPECT_EQ(button->GetDrawState(), States::Over);
}

TEST_F(Button, AHoverMenuOpensOnceThePointerRests)
{
    auto* button = AddChild<SpecialButton>(*m_pPage, kRow);
    button->m_bHoverMenu = true;
    m_pPage->Listen(button, {EVENT_CLICK, EVENT_HOVER_MENU});

    // It does not open where the last press was, which outlives a test.
    Click({m_pPage, {1, 1}});
    MoveMouse(button);
    // After 150 ms at rest the menu is still closed; a further 1000 ms is enough to open it.
    AdvanceClock(150);
    EXPECT_THAT(m_pPage->TakeEvents(), IsEmpty());
    AdvanceClock(1000);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_HOVER_MENU));

    // On a hover-menu button a click opens the menu without the wait, and EVENT_HOVER_MENU takes
    // the place of EVENT_CLICK.
    button->ProcessClick();
    AdvanceClock(20);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_HOVER_MENU));
}

TEST_F(Button, AFifthPictureIsItsHitMaskAndAMissingOneIsFaded)
{
    // The control is 14 by 14, so {7, 7} is its centre, inside the mask, and {0, 0} is a corner
    // that the mask leaves out.
    KXButton* round = Place(m_pPage->AddCustomButton({}, L"Frame", L"RadioButton"), {10, 10, 24, 24});
    EXPECT_TRUE(round->GetPtInItem({7, 7}, Modes::Click));
    EXPECT_FALSE(round->GetPtInItem({0, 0}, Modes::Click));

    KXButton* plain = Place(m_pPage->AddCustomButton({}, L"Menu", L"Back"), {40, 10, 80, 40});
    // The rest depends on the item having a single picture: there is then no mask, so the corner
    // is hit, and the disabled look has to be made from the normal one.
    ASSERT_EQ(plain->GetSkinItem(/*customOnly=*/true)->GetStateCount(), 1);
    EXPECT_TRUE(plain->GetPtInItem({0, 0}, Modes::Click));
    const auto look = [&](bool enabled) {
        plain->EnableWindow(enabled);
        Settle();
        // Stopping the fade before the redraw makes the screenshot show the final look and not a
        // step on the way, which the exact comparison below needs.
        m_pPage->StopAnimation();
        m_pPage->Redraw();
        return TakeScreenshot(plain);
    };
    const Screenshot normal = look(true);
    EXPECT_FALSE(look(false) == normal);
    EXPECT_TRUE(look(true) == normal);
}

TEST_F(Button, OnlyTheStandardLookHasAMinimumSize)
{
    const auto standard = m_pPage->AddButton({});
    // An empty caption gets the minimum width of 75. A longer one gets its text width plus 20, and
    // changing the text marks the button as needing layout.
    EXPECT_EQ(standard->GetIdealSize(nullptr), KXSize(75, KXLayoutWnd::GetButtonHeight()));
    standard->SetWindowText(L"A caption of some length");
    EXPECT_EQ(standard->GetIdealSize(nullptr).cx, MeasureText(L"A caption of some length").cx + 20);
    EXPECT_TRUE(standard->GetNeedsLayout());

    // The skin names differ in case from the standard ones, yet the button still gets the standard
    // minimum of 75. A skin item that does not exist leaves no size and no tab stop.
    EXPECT_EQ(m_pPage->AddCustomButton({}, L"FRAME", L"button")->GetIdealSize(nullptr).cx, 75);
    KXButton* custom = Place(m_pPage->AddCustomButton({}, L"Frame", L"Missing"), kRow);
    EXPECT_EQ(custom->GetIdealSize(nullptr), KXSize());
    EXPECT_FALSE(custom->GetTabStop());
}

using Checkbox = PageTest;

TEST_F(Checkbox, TogglesOnItsBoxAndCaptionOnly)
{
    KXCheckbox* box = Place(m_pPage->AddCheckbox(L"Verify", KXCheckbox::kIndeterminate), kRow);
    m_pPage->Listen(box, {EVENT_CLICK});

    Click({box, kOnBox});
    EXPECT_EQ(box->GetCheck(), KXCheckbox::kChecked);
    // Five pixels past the ideal width lies in the row but beyond the caption, so the check stays.
    // Five pixels inside it toggles.
    Click({box, {box->GetIdealSize(nullptr).cx + 5, 12}});
    EXPECT_EQ(box->GetCheck(), KXCheckbox::kChecked);
    Click({box, {box->GetIdealSize(nullptr).cx - 5, 12}});
    EXPECT_EQ(box->GetCheck(), KXCheckbox::kUnchecked);
    // Setting the state the box already has fires nothing, while a real change from code does.
    // With the two clicks that took effect this makes three events.
    box->SetCheck(KXCheckbox::kUnchecked);
    box->SetCheck(KXCheckbox::kChecked);
    EXPECT_EQ(m_pPage->TakeEvents().size(), 3u);
}

// An indeterminate box shows the checked image at half strength over the unchecked one.
TEST_F(Checkbox, AnIndeterminateBoxIsHalfChecked)
{
    KXCheckbox* box = Place(m_pPage->AddCheckbox(L"Verify", KXCheckbox::kUnchecked), kRow);
    // Each state is drawn into its own buffer over opaque white, so the pixels can be compared
    // directly. The mouse point {-1, -1} is outside the control and keeps the hover look out of
    // it.
    const auto draw = [box](int check) {
        box->SetCheck(check);
        CGDIBuffer buffer;
        buffer.CreateBuffer(box->GetClientRect());
        buffer.GetImage()->Flush(kWhite, kOpaque);
        const KXClipScope clip(buffer.GetImage(), box->GetClientRect());
        box->OnDraw(&buffer, box->GetClientRect(), {-1, -1});
        return buffer;
    };
    const CGDIBuffer unchecked = draw(KXCheckbox::kUnchecked);
    const CGDIBuffer checked = draw(KXCheckbox::kChecked);
    const CGDIBuffer half = draw(KXCheckbox::kIndeterminate);
    int compared = 0;
    for (int y = 0; y < kRow.Height(); ++y)
    {
        // Height is used for x as well, which limits the comparison to the 24 by 24 square at the
        // left, where the box is.
        for (int x = 0; x < kRow.Height(); ++x)
        {
            const uint32_t from = unchecked.GetImage()->GetPixel(x, y);
            const uint32_t to = checked.GetImage()->GetPixel(x, y);
            for (const int shift : {0, 8, 16})
            {
                const int low = from >> shift & 0xFF;
                const int high = to >> shift & 0xFF;
                // Channels that hardly differ say nothing about the blend. For an unchecked 255
                // and a checked 55 the half value should be 155, give or take 200 / 8 + 2 = 27.
                if (std::abs(high - low) < 64)
                    continue;
                ++compared;
                EXPECT_NEAR(static_cast<int>(half.GetImage()->GetPixel(x, y) >> shift & 0xFF), (low + high) / 2,
                            std::abs(high - low) / 8 + 2)
                    << x << "," << y;
            }
        }
    }
    // Without this the test would pass even if the two images were alike and no channel had been
    // compared.
    EXPECT_GT(compared, 10);
    // The skin's image is left as it was.
    const CGDIBuffer again = draw(KXCheckbox::kChecked);
    int changed = 0;
    for (int y = 0; y < kRow.Height(); ++y)
    {
        for (int x = 0; x < kRow.Height(); ++x)
            changed += again.GetImage()->GetPixel(x, y) != checked.GetImage()->GetPixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(changed, 0);
}

// The hover look shows where a click would take: a check box and a static take it on their caption, a radio button
// on its whole row.
TEST_F(Checkbox, LooksHoveredWhereAClickWouldTakeAndNowhereElse)
{
    KXStatic* text = Place(m_pPage->AddStatic(L"Details"), {10, 50, 310, 74});
    // A static takes input only once it has a click mode, so without this it would not look
    // hovered.
    text->SetClickMode(KXStatic::EClickModes::FireEvent);
    const struct
    {
        KXButtonBase* control;
        States besideTheCaption;
    } cases[] = {
        {Place(m_pPage->AddCheckbox(L"Add 4k padding block", 0), kRow), States::Normal},
        {text, States::Normal},
        {Place(m_pPage->AddRadio(nullptr, L"Fast", 0), {10, 90, 310, 114}), States::Over},
    };
    for (const auto& [control, beside] : cases)
    {
        SCOPED_TRACE(control->GetObjectName());
        const auto shows = [control](States state) {
            // The real pointer is moved from outside the process, so the state changes only after
            // the messages have been pumped.
            return PumpUntil([&] { return control->GetDrawState() == state; });
        };
        EXPECT_TRUE(shows(States::Normal));
        Xdotool("mousemove " + Spot(control, kOnBox).ToString());
        EXPECT_TRUE(shows(States::Over));
        // Until its fade has ended.
        AdvanceClock(1000);
        // x = 280 is still inside the 300 wide row but past the caption, which is where the three
        // controls differ.
        Xdotool("mousemove " + Spot(control, {280, 12}).ToString());
        EXPECT_TRUE(shows(beside));
        Xdotool("mousemove " + Spot(control, kOnBox).ToString());
        EXPECT_TRUE(shows(States::Over));
        MoveMouseAway();
    }
}

// A framed text wraps inside its frame, so that a width that fits the text but not the frame asks for more lines.
TEST_F(Checkbox, CaptionsWrapInTheRoomBesideTheBoxOrInsideTheFrame)
{
    constexpr const wchar_t* kCaption = L"Keep the original file";
    const KXWndPtr controls[] = {m_pPage->AddCheckbox(kCaption, 0), m_pPage->AddRadio(nullptr, kCaption, 1),
                                 m_pPage->AddStatic(kCaption),
                                 m_pPage->AddStaticAdvanced(kCaption, /*centered=*/false, /*framed=*/true, false)};
    for (const KXWndPtr& control : controls)
    {
        const KXSize oneLine = control->GetIdealSize(nullptr);
        EXPECT_EQ(GetIdealSizeAt(control.Get(), oneLine.cx), oneLine) << control->GetObjectName();
        // A frame adds 6 to the width, so taking off 3 leaves room for the bare text but not for
        // text and frame. The framed static must wrap here too.
        EXPECT_GT(GetIdealSizeAt(control.Get(), oneLine.cx - 3).cy, oneLine.cy) << control->GetObjectName();
    }
}

// Builds three choices, of which the first and the last have an explanation. On the page the
// controls are therefore Fast at 0, its explanation at 1, Normal at 2, Best at 3 and its
// explanation at 4.
class Radio : public PageTest
{
protected:
    Radio()
    {
        m_group.Add(L"Fast", 1, L"Larger files.");
        m_group.Add(L"Normal", L"Default");
        m_group.Add(L"Best", 8, L"Smaller files.");
        m_group.AddCallbackForChange(m_pPage.Get(), &Page::OnEvent);

        CLayoutHelper layout({10, 10, 310, 290});
        for (int index = 0; index < m_group.GetCount(); ++index)
            m_group.LayoutTop(index, layout);
    }

    // The base class is constructed first, so the page exists when the group takes its pointer.
    KXRadioArray m_group{m_pPage.Get()};
};

TEST_F(Radio, OneChoiceAtATime)
{
    Click(m_group.GetRadioByIndex(2));
    // Choosing the selected radio again is no change and fires nothing.
    Click(m_group.GetRadioByIndex(2));
    EXPECT_EQ(m_group.GetSelectedItemDataInt(), 8);
    // Item data is matched without regard to case, but the stored spelling is returned.
    EXPECT_TRUE(m_group.SelectByItemData(L"DEFAULT", /*fire=*/false));
    EXPECT_EQ(m_group.GetSelectedItemData(), L"Default");
    EXPECT_FALSE(m_group.GetRadioByIndex(2)->GetCheck());
    // Data that no choice has returns false and also clears the selection. The single event
    // counted below is from the first click, so clearing is silent as well.
    EXPECT_FALSE(m_group.SelectByItemDataInt(5));
    EXPECT_EQ(m_group.GetSelectedIndex(), -1);
    EXPECT_EQ(m_pPage->TakeEvents().size(), 1u);

    m_group.SelectByItemDataInt(1);
    m_group.DisableExplanationsOfUnselectedChoices();
    // Index 1 is the explanation of the selected choice, not its radio button. It stays enabled
    // and starts at 30, which is 20 in from the layout's left edge of 10. Index 4 belongs to Best,
    // which is not selected.
    const KXWndPtr selected = m_pPage->GetControlByIndex(1);
    EXPECT_TRUE(selected->IsWindowEnabled(false));
    EXPECT_EQ(selected->GetParentRect().left, 30);
    EXPECT_FALSE(m_pPage->GetControlByIndex(4)->IsWindowEnabled(false));
}

TEST_F(Radio, ArrowsWrapAndSkipWhatCannotBeChosen)
{
    const auto press = [this](int key) {
        PressKey(key);
        return m_group.GetSelectedIndex();
    };
    Click(m_group.GetRadioByIndex(0));
    EXPECT_EQ(press(kKeyUp), 2);
    EXPECT_EQ(press(kKeyDown), 0);
    // With choice 1 disabled, Down goes from 0 straight to 2, and the focus moves along.
    m_group.GetRadioByIndex(1)->EnableWindow(false);
    EXPECT_EQ(press(kKeyDown), 2);
    EXPECT_TRUE(KXWnd::GetFocus(true) == m_group.GetRadioByIndex(2));
    m_group.GetRadioByIndex(0)->HideWindow();
    // Choice 0 is now hidden and 1 disabled, so the search comes back to 2 and no event is fired.
    // The four events are the click and the three moves before this.
    EXPECT_EQ(press(kKeyDown), 2);
    EXPECT_EQ(m_pPage->TakeEvents().size(), 4u);
}

TEST_F(Radio, ACallbackMayDeleteTheWindow)
{
    Click(m_group.GetRadioByIndex(0));
    // Set only after the first click, so that the page is destroyed from within the change made by
    // the key. The group outlives the page and must then report no selection.
    m_pPage->m_Reaction = [this] { m_pPage.Reset(); };
    PressKey(kKeyDown);
    EXPECT_FALSE(m_pPage.IsValid());
    EXPECT_EQ(m_group.GetSelectedIndex(), -1);
}

TEST_F(Checkbox, ACallbackMayDeleteTheWindow)
{
    KXCheckbox* box = Place(m_pPage->AddCheckbox(L"Verify", 0), kRow);
    m_pPage->Listen(box, {EVENT_CLICK});
    m_pPage->m_Reaction = [this] { m_pPage.Reset(); };
    // box dangles once the click has returned, so only the page pointer may be looked at
    // afterwards.
    Click({box, kOnBox});
    EXPECT_FALSE(m_pPage.IsValid());
}

using Static = PageTest;

TEST_F(Static, TakesInputOnlyWithAClickMode)
{
    KXStatic* text = Place(m_pPage->AddStatic(L"Read more"), kRow);
    m_pPage->Listen(text, {EVENT_CLICK});
    Click({text, kOnBox});
    EXPECT_THAT(m_pPage->TakeEvents(), IsEmpty());
    EXPECT_FALSE(text->GetTabStop());
    EXPECT_EQ(text->OnGetCursor(kOnBox), IDC_ARROW);

    text->SetClickMode(KXStatic::EClickModes::FireEvent);
    Click({text, kOnBox});
    EXPECT_EQ(text->OnGetCursor(kOnBox), IDC_HAND);
    // Beyond the caption the click is ignored, so just one event is recorded. The option set below
    // extends the hit area to this same point.
    Click({text, {250, 12}});
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_CLICK));
    text->SetOption(KXStatic::OPTION_HIT_WHOLE_CONTROL);
    EXPECT_TRUE(text->GetPtInItem({250, 12}, Modes::Click));
}

TEST_F(Static, ALinkIsOpenedOrSaysThatItCannotBe)
{
    const TempFolder folder;
    // Copied into a string because setenv may invalidate what getenv returned. PATH belongs to the
    // whole process and is put back at the end.
    const std::string usualPath = std::getenv("PATH");
    setenv("PATH", (folder / "").c_str(), 1);
    KXStatic* link = Place(m_pPage->AddStatic(L"Read more"), kRow);
    link->SetClickMode(KXStatic::EClickModes::OpenLink, L"https://example.org/?a&b");
    // Queued before the click, because the message window opens during it and needs the key press
    // to close.
    Later([] {
        EXPECT_EQ(FindWindows("KXPopupWnd").size(), 1u);
        PressKey(kKeyReturn);
    });
    Click({link, kOnBox});

    WriteFile(folder / "xdg-open", "#!/bin/sh\nprintf %s \"$1\" >>\"$0.log\"\n");
    // The log exists from the start, so it can be read before the opener has run.
    WriteFile(folder / "xdg-open.log", "");
    chmod((folder / "xdg-open").c_str(), S_IRWXU);
    Click({link, kOnBox});
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(folder / "xdg-open.log") == "https://example.org/?a&b"; }));
    setenv("PATH", usualPath.c_str(), 1);
}

TEST_F(Static, CentresOneLineUnlessTheControlIsTall)
{
    const int line = KXLayoutWnd::GetTextHeight();
    const auto text = m_pPage->AddStatic(L"Name");
    // With 10 pixels to spare a centred line starts at y = 5, so {2, 2} is above it. At twice the
    // line height the text starts at the top and the same point hits it.
    EXPECT_FALSE(Place(text, {0, 0, 100, line + 10})->GetPtInItem({2, 2}, Modes::Hover));
    EXPECT_TRUE(Place(text, {0, 0, 100, 2 * line})->GetPtInItem({2, 2}, Modes::Hover));
}

TEST_F(Static, IdealSizesOfDividersFramesAndFixedLines)
{
    EXPECT_EQ(m_pPage->AddDivider()->GetIdealSize(nullptr), KXSize(-1, 2));

    const KXSize plain = MeasureText(L"Note");
    const auto note = m_pPage->AddStaticAdvanced(L"Note", /*centered=*/true, /*framed=*/true, /*divider=*/false);
    note->SetOption(KXStatic::OPTION_DROP_ARROW);
    // The arrow takes 13 of the width and the frame 6 in each direction. A fixed line count makes
    // the height three lines even for a text of one, and leaves the width unlimited.
    EXPECT_EQ(note->GetIdealSize(nullptr), KXSize(plain.cx + 13 + 6, plain.cy + 6));
    note->SetLineCount(3);
    EXPECT_EQ(note->GetIdealSize(nullptr), KXSize(kUnlimitedWidth, 3 * plain.cy + 6));
}

TEST_F(Static, TheOverflowTooltipShowsOnlyTextThatIsCut)
{
    const auto text = m_pPage->AddStatic(L"A rather long file name");
    // Held to one line, the text is cut when space is short instead of wrapping.
    text->SetLineCount(1);
    text->SetTooltip(L"Own");
    EXPECT_EQ(Place(text, kRow)->OnGetTooltipText(kOnBox), L"Own");
    text->SetOption(KXStatic::OPTION_OVERFLOW_TOOLTIP);
    // The option replaces the control's own tooltip even when there is nothing to show: the text
    // fits in 300 pixels, so the result is empty. At 40 pixels it is cut and appears in full.
    EXPECT_EQ(text->OnGetTooltipText(kOnBox), L"");
    EXPECT_EQ(Place(text, {10, 10, 50, 34})->OnGetTooltipText(kOnBox), L"A rather long file name");
}

} // namespace
