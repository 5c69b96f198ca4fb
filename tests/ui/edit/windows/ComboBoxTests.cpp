/*
 * Drives combo boxes through their own calls, through posted keys and clicks and, in one test,
 * through real X input, and checks the text, the events and the rows of the list. Opening the
 * drop-down runs a loop that returns only after the list has closed. So what a test does to the
 * open list is queued with Later before the key, click or ShowDropDown call that opens it, and the
 * lines after that call see the closed box. Most tests share kFormats as the rows, and the key
 * steps they send are counted along its order.
 */
#include "tests/ui/edit/FieldTest.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/dialog/KXFixedSizeOkCancelPopupWnd.h"
#include "ui/edit/KXComboBoxListController.h"

#include "platform/Application.h"

namespace
{

using namespace test;
using testing::ElementsAre;

// The order matters: the tests count Up and Down steps along it, and "50 Hz" is there for the test
// that types digits into the list.
const KXStringArray kFormats{L"AIFF", L"DSD", L"FLAC", L"MP3", L"50 Hz", L"WAV"};
// This is the exact order in which one pick reports its events, and two checks compare against it
// as a sequence. The unary plus turns each constant into an int, so the list has a single element
// type and can also fill a vector of int.
const auto kDropDownEvents = {+EVENT_DROPDOWN_OPENING, +EVENT_TEXT_CHANGED, +EVENT_DROPDOWN_CHANGED_TEXT,
                              +EVENT_DROPDOWN_CLOSED, +EVENT_EDIT_COMMIT};

KXReportCtrl* GetDropDown()
{
    return FindListIn("KXMenuWnd");
}

// A box ignores its button for a moment, by the real clock, after it was made or has closed.
void OutwaitReopenDelay()
{
    // The timer starts here, so the wait is counted from this call. ASSERT_TRUE leaves only this
    // helper: after a timeout the calling test is marked as failed but still goes on.
    const KXTimer timer;
    ASSERT_TRUE(PumpUntil([&] { return timer.GetElapsedMS() > 100; }));
}

using ComboBox = FieldTest;

// Adds a window manager for the test that sends real mouse and key input with xdotool.
class ManagedComboBox : public FieldTest
{
protected:
    ManagedComboBox() : FieldTest({.windowManager = true}) {}
};

TEST_F(ComboBox, FindsChoicesByTextIndexAndData)
{
    const auto combo = m_pPage->AddCombobox(/*listOnly=*/true);
    combo->AddChoice(L"Fast", 0);
    combo->AddChoice(L"Best", -8);
    combo->AddChoice(L"Other", L"x");
    EXPECT_EQ(combo->GetNumberChoices(), 3);
    EXPECT_EQ(combo->GetIndex(), -1);

    EXPECT_TRUE(combo->SetTextByItemDataInt(-8));
    EXPECT_EQ(combo->GetWindowText(), L"Best");
    EXPECT_EQ(combo->GetItemDataInt(), -8);
    // Each datum is looked up by itself: x gives Other, 0 gives Fast although that was added as a
    // number, and "none" matches nothing. The found ones are still set, in the order asked for,
    // and the one miss makes the result false.
    EXPECT_FALSE(combo->SetTextByItemData(KXStringArray{L"x", L"none", L"0"}));
    EXPECT_EQ(combo->GetText(), L"Other;Fast");
    EXPECT_EQ(combo->GetIndex(), 2);
    // A text that differs from a choice only in its case stays as it was set and has no item data.
    combo->SetWindowText(L"fast");
    EXPECT_EQ(combo->GetText(), L"fast");
    EXPECT_EQ(combo->GetItemData(), L"");
    // Three choices have the indexes 0 to 2, so 3 is the first one out of range: the call fails
    // and also empties the text.
    EXPECT_FALSE(combo->SetTextByIndex(3));
    EXPECT_EQ(combo->GetWindowText(), L"");

    // Without a controller there are no choices to look through, so the lookup fails. ShowDropDown
    // still returns true; false is what the test that destroys the box expects.
    combo->SetController(nullptr, /*owned=*/false);
    EXPECT_FALSE(combo->SetTextByItemDataInt(0));
    EXPECT_TRUE(combo->ShowDropDown(true));
}

TEST_F(ComboBox, ItsTextIsItsValuesJoinedWithSemicolons)
{
    const auto combo = m_pPage->AddCombobox(/*listOnly=*/false);
    // A separator at the very end adds no value.
    for (const auto& [text, joined] : {std::pair{L" b ;c", L" b ;c"}, {L";x;;y", L";x;;y"}, {L"a;", L"a"}, {L"", L""}})
    {
        combo->SetText(text, nullptr, nullptr);
        EXPECT_EQ(combo->GetText(), joined);
        EXPECT_EQ(combo->GetWindowText(), joined);
    }

    // The choice's own text holds the separator, so once picked it reads back as two values, x and
    // y, and no longer matches the choice it came from.
    combo->AddChoice(L"x;y", L"1");
    EXPECT_TRUE(combo->SetTextByIndex(0));
    EXPECT_EQ(combo->GetWindowText(), L"x;y");
    // The first value, x, is no choice.
    EXPECT_EQ(combo->GetIndex(), -1);
    // With nothing to look up there is nothing to miss: the call succeeds and leaves the box
    // empty.
    EXPECT_TRUE(combo->SetTextByItemData(KXStringArray{}));
    EXPECT_EQ(combo->GetText(), L"");
}

TEST_F(ManagedComboBox, APersonPicksByMouseAndByKeys)
{
    const auto combo = AddCombo(/*listOnly=*/true, L"DSD", kFormats);
    const auto next = Add(m_pPage->AddEdit({}));
    m_pPage->Listen(combo.Get(), kDropDownEvents);
    // Only the first opening below goes through the button; the later ones use the Down key and
    // need no wait.
    OutwaitReopenDelay();

    Later([] {
        // GetRows puts "*" before the selected row, so the list has opened at the box's current
        // text.
        EXPECT_THAT(GetRows(GetDropDown()), ElementsAre("AIFF", "*DSD", "FLAC", "MP3", "50 Hz", "WAV"));
        Xdotool("mousemove " + RowSpot(GetDropDown(), L"MP3").ToString() + " click 1");
    });
    Xdotool("mousemove " + Spot(combo).ToString() + " click 1");
    ASSERT_TRUE(PumpUntil([&] { return combo->GetText() == L"MP3"; }));
    // Taking the events also empties the record, which is why the same full sequence can be
    // expected again after the next pick.
    EXPECT_THAT(m_pPage->TakeEvents(), testing::ElementsAreArray(kDropDownEvents));

    // The list opens at MP3; Up moves to FLAC and Return takes it.
    Later([] { Xdotool("key Up Return"); });
    Xdotool("key Down");
    ASSERT_TRUE(PumpUntil([&] { return combo->GetWindowText() == L"FLAC"; }));
    EXPECT_THAT(m_pPage->TakeEvents(), testing::ElementsAreArray(kDropDownEvents));

    // The drop-down's own loop has to see this Tab, and end, before the one that the list posts is delivered.
    std::optional<Process> keys;
    Later([&] { keys.emplace(Command{"xdotool", "key", "Up", "Tab"}); });
    Xdotool("key Down");
    // Up moves from FLAC to DSD. Tab then does two things: it takes that row and moves the focus
    // on to the next field.
    ASSERT_TRUE(PumpUntil([&] { return HasFocus(next); }));
    EXPECT_EQ(combo->GetText(), L"DSD");
    // After a Tab the closing is the last event, with no EVENT_EDIT_COMMIT behind it as there is
    // after a click or Return.
    EXPECT_EQ(m_pPage->TakeEvents().back(), EVENT_DROPDOWN_CLOSED);
}

TEST_F(ComboBox, KeysThatAreTypedAheadReachTheListBeforeItIsPainted)
{
    const auto combo = AddCombo(/*listOnly=*/true, L"DSD", kFormats);
    combo->SetFocus();
    // The first Down opens the list at DSD. The other two are already waiting by then and move on
    // to FLAC and MP3, which Return takes.
    for (const int key : {kKeyDown, kKeyDown, kKeyDown})
        platform::Application::PostKeyPress(key, 0);
    PressKey(kKeyReturn);
    EXPECT_EQ(combo->GetWindowText(), L"MP3");
    EXPECT_TRUE(HasFocus(combo));
}

TEST_F(ComboBox, OnlyEscapeDiscardsTheSelection)
{
    const auto combo = AddCombo(/*listOnly=*/true, L"AIFF", kFormats);
    combo->SetFocus();
    // The rounds build on each other, as each opens at the text the last one left and moves down
    // one row. Escape drops DSD and leaves AIFF; Left then keeps DSD, a click on the page keeps
    // FLAC, and a click on the box itself keeps MP3.
    const std::pair<std::function<void()>, const wchar_t*> ways[] = {{[] { PressKey(kKeyEscape); }, L"AIFF"},
                                                                     {[] { PressKey(kKeyLeft); }, L"DSD"},
                                                                     {[&] {
                                                                          PostClick({m_pPage, {390, 290}});
                                                                      },
                                                                      L"FLAC"},
                                                                     {[&] { PostClick(combo); }, L"MP3"}};
    for (const auto& [close, text] : ways)
    {
        // Both steps are queued before the key that opens the list, and they run in this order:
        // first move, then close.
        Later([] { PressKey(kKeyDown); });
        Later(close);
        PressKey(kKeyDown);
        EXPECT_EQ(combo->GetWindowText(), text);
        EXPECT_TRUE(HasFocus(combo));
    }
}

TEST_F(ComboBox, TypingFindsRowsAndNeverChangesAListOnlyText)
{
    const auto combo = AddCombo(/*listOnly=*/true, L"WAV", kFormats);
    combo->SetFocus();
    // No row begins with x, so neither the letter nor the two keys after it may alter the text.
    Type(L"x");
    PressKey(kKeyBackspace);
    PressKey(kKeyEscape, kShift);
    EXPECT_EQ(combo->GetWindowText(), L"WAV");

    // Typing f opens the list at FLAC, so the Return that takes the row has to be queued
    // beforehand.
    Later([] { PressKey(kKeyReturn); });
    Type(L"f");
    EXPECT_EQ(combo->GetWindowText(), L"FLAC");

    // The characters "5" and "0" have the values of the codes of Escape and Tab.
    Later([] {
        Type(L"50");
        EXPECT_THAT(GetRows(GetDropDown()), testing::Contains("*50 Hz"));
        PressKey(kKeyReturn);
    });
    PressKey(kKeyRight);
    EXPECT_EQ(combo->GetWindowText(), L"50 Hz");
}

TEST_F(ComboBox, TheWheelStepsThroughAListOnlyBox)
{
    const auto combo = AddCombo(/*listOnly=*/true, {}, {L"a", L"b"});
    KXString seen;
    // Starting empty, a notch up picks the first row, a, and the second one stays there. A notch
    // down goes to b, the next stays at the end, and the last one returns to a: the ends do not
    // wrap.
    for (const int notches : {1, 1, -1, -1, 1})
    {
        TurnWheel(combo, notches);
        seen += combo->GetWindowText();
    }
    EXPECT_EQ(seen, L"aabba");
}

TEST_F(ComboBox, AnEditableBoxTakesTypingBeforeAndAfterAPick)
{
    const auto combo = AddCombo(/*listOnly=*/false, {}, kFormats);
    Click(combo);
    Type(L"ogg");
    EXPECT_EQ(combo->GetText(), L"ogg");
    // The box was made a moment ago, and the click below goes to its button.
    OutwaitReopenDelay();

    m_pPage->Listen(combo.Get(), {EVENT_DROPDOWN_CLOSED, EVENT_EDIT_COMMIT, EVENT_FOCUS_LOST});
    Later([] { Click(RowSpot(GetDropDown(), L"WAV")); });
    Click(combo->m_pDropButton);
    // The letter lands behind the picked WAV, so the caret is at the end, nothing is selected and
    // the box still has the focus. EVENT_FOCUS_LOST is listened for and must not come.
    Type(L"E");
    EXPECT_EQ(combo->GetText(), L"WAVE");
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_DROPDOWN_CLOSED));
}

TEST_F(ComboBox, ASlowClickOnTheButtonClosesWithoutOpeningAgain)
{
    const auto combo = AddCombo(/*listOnly=*/false, {}, kFormats);
    OutwaitReopenDelay();
    m_pPage->Listen(combo.Get(), {EVENT_DROPDOWN_OPENING});
    // Only the press arrives while the list is open, and it closes the list.
    Later([&] { PostMouse(platform::EventType::LeftMouseDown, combo->m_pDropButton); });
    Click(combo->m_pDropButton);
    // Holding the button until the delay has run out means that the delay cannot hide a second
    // opening when the button is released.
    OutwaitReopenDelay();
    MouseUp(combo->m_pDropButton);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_DROPDOWN_OPENING));
}

TEST_F(ComboBox, AMultiSelectListMakesEveryCheckedRowAValue)
{
    const auto combo = Add(m_pPage->AddCombobox(/*listOnly=*/true));
    // The box takes ownership of the new controller, so the test does not delete it.
    combo->SetController(new KXComboBoxListController(combo.Get(), /*multiSelect=*/true), /*owned=*/true);
    const KXStringArray choices{L"A", L"b", L"c"};
    // The text has a value that is no choice, x, and one that differs from its choice in case, a.
    combo->SetText(L"x;a", &choices, nullptr);
    Later([] {
        // The unknown value gets a checked row of its own at the top, and the row of the choice A
        // shows the spelling from the text.
        EXPECT_THAT(GetRows(GetDropDown()), ElementsAre("+x", "+a", "b", "c"));
        Click(RowSpot(GetDropDown(), L"c"));
        // Home goes to the x row and Right unchecks it. With c checked by the click, a and c
        // remain.
        PressKey(kKeyHome);
        PressKey(kKeyRight);
        TakeScreenshot(FindNewest("KXMenuWnd")).Save("multi-select");
        PressKey(kKeyReturn);
    });
    EXPECT_TRUE(combo->ShowDropDown(true));
    EXPECT_EQ(combo->GetWindowText(), L"a;c");
}

TEST_F(ComboBox, ALongListIsLimitedAndOpensAtTheCurrentChoice)
{
    KXStringArray choices;
    // The number in front makes each row unique, and the 300 letters make it far wider than the
    // box, so the width limit applies.
    for (int number = 0; number < 200; ++number)
        choices.Add(KXIntString(number) + KXString(std::wstring(300, L'x')));
    const auto combo = AddCombo(/*listOnly=*/true, choices[150], choices);
    Later([&] {
        KXReportCtrl* list = GetDropDown();
        EXPECT_EQ(list->GetClientRect().Width(), 3 * combo->GetClientRect().Width());
        // The menu adds its row insets.
        EXPECT_NEAR(list->GetClientRect().Height(), 400, 4);
        // Row 150 may come into view only after some messages have been handled, hence the
        // pumping.
        EXPECT_TRUE(PumpUntil([&] { return list->GetItemVisible(list->GetFirstSelectedItem()); }));
        // Without this call the ShowDropDown below would not return.
        EXPECT_TRUE(combo->ShowDropDown(false));
    });
    combo->ShowDropDown(true);
}

TEST_F(ComboBox, MayBeDestroyedAtAnyOfItsEventsAndWhileOpen)
{
    // No event has this value, so in this round nothing but the queued reaction destroys the box.
    constexpr int kWhileOpen = -1;
    std::vector<int> moments(kDropDownEvents);
    moments.push_back(kWhileOpen);
    for (const int moment : moments)
    {
        auto combo = AddCombo(/*listOnly=*/true, L"AIFF", kFormats);
        m_pPage->Listen(combo.Get(), {moment});
        m_pPage->m_Reaction = [&] { m_pPage->RemoveControl(combo, /*destroy=*/true); };
        // A box destroyed at EVENT_DROPDOWN_OPENING gets no list, so a click must not be queued
        // for one. The other events need a picked row to come about.
        if (moment == kWhileOpen)
            Later(m_pPage->m_Reaction);
        else if (moment != EVENT_DROPDOWN_OPENING)
            Later([] { Click(RowSpot(GetDropDown(), L"WAV")); });
        // False tells the caller that the box did not survive the call.
        EXPECT_FALSE(combo->ShowDropDown(true)) << moment;
        EXPECT_FALSE(combo) << moment;
        EXPECT_FALSE(FindNewest("KXMenuWnd")) << moment;
    }
}

TEST_F(ComboBox, ReturnAndEscapeInTheListLeaveADialogOpen)
{
    struct Dialog : KXFixedSizeOkCancelPopupWnd
    {
        void OnInitializeFixedSize(CLayoutHelper& layout) override
        {
            combo = AddCombobox(/*listOnly=*/true);
            combo->SetText(L"AIFF", &kFormats, nullptr);
            LayoutControlTop(combo, layout);
        }
        KXTypedWndPtr<KXComboBox> combo;
    } dialog;

    // DoModal does not return until the dialog ends, so the whole scenario is queued before it.
    Later([&] {
        dialog.combo->SetFocus();
        // Down moves to DSD in both rounds: Escape drops it and Return takes it. Either key would
        // end the dialog if it got past the list.
        for (const int key : {kKeyEscape, kKeyReturn})
        {
            Later([key] {
                PressKey(kKeyDown);
                PressKey(key);
            });
            PressKey(kKeyDown);
        }
        ASSERT_TRUE(dialog.IsWindow());
        EXPECT_EQ(dialog.combo->GetText(), L"DSD");
        // With the list closed, the same key now reaches the dialog and ends it with OK.
        PressKey(kKeyReturn);
    });
    EXPECT_EQ(dialog.DoModal(m_pPage), KXPopupWnd::kResultOK);
}

} // namespace

namespace
{

// Tells in what order the box redraws itself and its drop-down is hidden.
struct RecordingComboBox : KXComboBox
{
    void Redraw(bool immediate, const KXRect* area, bool whole) override
    {
        // Noted before the base class runs, so the record shows the order in which the calls
        // begin.
        calls.push_back("redraw");
        KXComboBox::Redraw(immediate, area, whole);
    }

    struct Controller : KXComboBoxListController
    {
        explicit Controller(RecordingComboBox* owner) : KXComboBoxListController(owner, false), box(owner) {}
        bool Hide() override
        {
            box->calls.push_back("hide");
            return KXComboBoxListController::Hide();
        }
        RecordingComboBox* box;
    };

    std::vector<std::string> calls;
};

} // namespace

// Closing hides the drop-down first, so that the box is drawn closed.
TEST_F(ComboBox, ClosingHidesTheDropDownAndThenRedraws)
{
    // The page becomes the owner through AddControl below; the plain pointer stays usable while
    // the page keeps the box.
    auto* combo = new RecordingComboBox;
    combo->Create(m_pPage.Get(), /*listOnly=*/true, /*flag=*/true);
    m_pPage->AddControl(combo, /*owned=*/true);
    combo->SetController(new RecordingComboBox::Controller(combo), /*owned=*/true);
    combo->SetText(L"AIFF", &kFormats, nullptr);
    Add(KXTypedWndPtr<KXComboBox>(combo));
    Later([&] {
        // Drops the redraws made while the box was set up and opened, so that only the closing is
        // compared.
        combo->calls.clear();
        EXPECT_TRUE(combo->ShowDropDown(false));
        EXPECT_THAT(combo->calls, ElementsAre("hide", "redraw"));
    });
    combo->ShowDropDown(true);
}
