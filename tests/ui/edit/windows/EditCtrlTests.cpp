/*
 * Puts edit fields through typing, mouse, clipboard, menus, undo and scrolling, and checks their
 * text, selection, events and screenshots. Much of it turns on two texts that may differ: the one
 * a field shows, read with EDIT_DATA_DISPLAY, and its value, read with GetWindowText, which can
 * still be the text it was given. Menus and prompts run until they are closed, so their input is
 * queued with Later before the click or key that opens them. The last fixture hosts an in-place
 * editor, acts as its notification target and records what the editor reports.
 */
#include "tests/ui/edit/FieldTest.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/menu/KXMenu.h"
#include "ui/controls/menu/KXMenuManager.h"
#include "ui/edit/CUniversalEditCtrl.h"
#include "ui/window/CClipboardHelper.h"

#include "platform/Application.h"

namespace
{

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

using EditCtrl = FieldTest;

// Adds a window manager for the test that works with real keys and clicks from xdotool.
class ManagedEditCtrl : public FieldTest
{
protected:
    ManagedEditCtrl() : FieldTest({.windowManager = true}) {}
};

// The edit control's menu, built but not shown.
class Menu
{
public:
    // The position says where in the text the menu is asked for. The items for a misspelled word
    // are checked with one that lies on that word.
    explicit Menu(KXEditCtrl* edit, KXEditCtrlPosition* position = nullptr)
        : m_pMenu(static_cast<KXMenu*>(m_Manager.CreateMenu(edit)))
    {
        edit->AddStandardItemsToMenu(m_pMenu, position);
    }

    // Those that can be chosen; a checked one is marked with "+".
    Texts GetEnabledItems() const
    {
        Texts texts;
        // The display text may hold a tab with more text behind it; only the part in front of the
        // tab is kept.
        for (const auto& item : m_pMenu->GetItems())
        {
            if (!item->Has(MENU_ITEM_DISABLED) && !item->Has(MENU_ITEM_SEPARATOR))
                texts.push_back((item->Has(MENU_ITEM_CHECKED) ? "+" : "") +
                                item->m_strDisplayText.SpanExcluding(L"\t").ToUTF8());
        }
        return texts;
    }

    // The texts of all items in order, a separator as "-".
    Texts GetItems() const
    {
        Texts texts;
        for (const auto& item : m_pMenu->GetItems())
            texts.push_back(item->Has(MENU_ITEM_SEPARATOR) ? "-"
                                                           : item->m_strDisplayText.SpanExcluding(L"\t").ToUTF8());
        return texts;
    }

private:
    // Must stay declared before m_pMenu: members are initialized in the order of their
    // declaration, and m_pMenu is created by this manager.
    KXMenuManager m_Manager;
    KXMenu* m_pMenu;
};

// Picks from the context menu by typing the start of the item's text.
void ChooseFromMenu(const Spot& spot, const wchar_t* typed, const wchar_t* inSubMenu = nullptr)
{
    // RightClick returns only once the menu has closed, so the typing has to be queued first. Text
    // for a submenu goes in after the item that opens it has been typed.
    Later([=] {
        Type(typed);
        if (inSubMenu)
            Type(inSubMenu);
        PressKey(kKeyReturn);
    });
    RightClick(spot);
}

void HoldKey(int keyCode, char32_t character)
{
    // A single repeat event stands for a key that is kept down. The first press is not part of it,
    // so a test types the letter beforehand.
    platform::Application::PostEvent(
        {.type = platform::EventType::KeyDown, .keyCode = keyCode, .character = character, .isRepeat = true});
    Settle();
}

TEST_F(ManagedEditCtrl, APersonTypesSelectsCopiesPastesAndUndoes)
{
    const auto first = Add(m_pPage->AddEdit({})), second = Add(m_pPage->AddEdit(L"old"));
    Xdotool("mousemove " + Spot(first).ToString() + " click 1");
    // Real input arrives by way of the X server, some time after xdotool has ended, so the test
    // waits for its effect.
    ASSERT_TRUE(PumpUntil([&] { return first->m_bEditing; }));

    // The German layout has the keys for the umlaut, the dead accent and the euro sign. The dead
    // accent and the e after it must combine into one letter.
    RunWhilePumping({"setxkbmap", "de"});
    Xdotool("key M o t odiaeresis r space c a f dead_acute e space EuroSign");
    EXPECT_EQ(first->GetWindowText(), L"Motör café €");

    // Character 8 is the f of café, which covers 6 to 9. The double click must take the word
    // without the blanks beside it.
    Xdotool("mousemove " + CharacterSpot(first, 8).ToString() + " click --repeat 2 --delay 1 1");
    ASSERT_TRUE(PumpUntil([&] { return GetSelectedText(first.Get()) == L"café"; }));
    Xdotool("key ctrl+c");
    // On X11 the program that owns the clipboard hands over the data on request. This process has
    // to keep handling messages while xclip runs, or xclip would get no answer.
    EXPECT_EQ(RunWhilePumping({"xclip", "-selection", "clipboard", "-out"}), "café");

    // Reaching a field by Tab selects its whole text; End then drops that selection, so the blank
    // and the paste are appended to it.
    Xdotool("key Tab");
    EXPECT_EQ(GetSelectedText(second.Get()), L"old");
    Xdotool("key End space ctrl+v ctrl+shift+Left");
    EXPECT_EQ(second->GetWindowText(), L"old café");
    EXPECT_EQ(GetSelectedText(second.Get()), L"café");
    // The first undo takes back the paste and the second the blank. The other field keeps its
    // text, so the undo steps belong to one field.
    Xdotool("key ctrl+z ctrl+z");
    EXPECT_EQ(second->GetWindowText(), L"old");
    EXPECT_EQ(first->GetWindowText(), L"Motör café €");
}

TEST_F(EditCtrl, TheMouseSelectsAndPlacesTheCaret)
{
    const auto edit = Add(m_pPage->AddEdit(L"one two three"));
    // The click that gives the field the focus selects everything; only the next click places the
    // caret.
    Click(CharacterSpot(edit, 2));
    EXPECT_EQ(GetSelectedText(edit.Get()), L"one two three");
    Click(CharacterSpot(edit, 4));
    // Shift extends from the caret at 4 to 7, which is exactly "two".
    Click(CharacterSpot(edit, 7), kShift);
    EXPECT_EQ(GetSelectedText(edit.Get()), L"two");
    // The drag ends far to the right of the text and below its line, and the selection still stops
    // at the last character.
    Drag(CharacterSpot(edit, 8), {edit, {350, 60}});
    EXPECT_EQ(GetSelectedText(edit.Get()), L"three");
    EXPECT_FALSE(edit->GetHasCapture());

    // In a password field a double click takes the whole text and not one word.
    edit->m_bPassword = true;
    DoubleClick(CharacterSpot(edit, 5));
    EXPECT_EQ(GetSelectedText(edit.Get()), L"one two three");
}

TEST_F(EditCtrl, TheCaretBlinksOnlyWhileItHasTheFocus)
{
    const auto edit = Add(m_pPage->AddEdit({})), other = Add(m_pPage->AddEdit({}));
    const Screenshot idle = TakeScreenshot(edit);
    edit->SetFocus();
    const Screenshot on = TakeScreenshot(edit);
    // The test clock is moved by exactly one blink, so nothing depends on real time: one step
    // hides the caret and a second one brings the same picture back.
    AdvanceClock(KXEditCtrlData::kCaretBlinkMS);
    EXPECT_NE(TakeScreenshot(edit), on);
    AdvanceClock(KXEditCtrlData::kCaretBlinkMS);
    EXPECT_EQ(TakeScreenshot(edit), on);
    other->SetFocus();
    EXPECT_EQ(TakeScreenshot(edit), idle);
}

// Not in the order in which they come: a commit, for one, is reported before EVENT_EDIT_FINISHED.
// The unary plus makes every entry an int.
const auto kEditEvents = {+EVENT_TEXT_CHANGED, +EVENT_TEXT_CHANGES_STOPPED, +EVENT_EDIT_FINISHED, +EVENT_RETURN_PRESSED,
                          +EVENT_EDIT_COMMIT,  +EVENT_EDIT_CANCEL,          +EVENT_FOCUS_LOST};

TEST_F(EditCtrl, ReportsChangesKeysAndTheLossOfTheFocus)
{
    const auto edit = Add(m_pPage->AddEdit({})), other = Add(m_pPage->AddEdit({}));
    edit->SetFocus();
    m_pPage->Listen(edit.Get(), kEditEvents);
    Type(L"ab");
    // Lets the pause after typing run out before Return, so both letters together give one
    // EVENT_TEXT_CHANGES_STOPPED.
    AdvanceClock(20);
    PressKey(kKeyReturn);
    PressKey(kKeyTab);
    // EVENT_RETURN_PRESSED is listened for but does not come, as m_bReturnFiresEvent is not set
    // here.
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_TEXT_CHANGED, EVENT_TEXT_CHANGED, EVENT_TEXT_CHANGES_STOPPED,
                                                   EVENT_EDIT_COMMIT, EVENT_EDIT_FINISHED, EVENT_FOCUS_LOST));
    EXPECT_EQ(edit->GetWindowText(), L"ab");
    EXPECT_TRUE(HasFocus(other));
    // The Tab only moves the focus and leaves no character in the next field.
    EXPECT_EQ(other->GetWindowText(), L"");
}

// A single-line field shows a line break as a blank and a tab as four: what it shows stands for the text it was given,
// to the byte, until the text changes; then it is what the field shows.
TEST_F(EditCtrl, GivesBackTheTextItWasGivenWhileItShowsItAsItDid)
{
    // Covers each kind of replacement: a lone line feed becomes one blank, the tab four, and the
    // carriage return with its line feed a single one. 0xDCE9 is half of a surrogate pair, no
    // character by itself, and has to come through unchanged.
    const KXString odd(std::wstring{L'a', L'\n', L'b', L'\t', L'c', L'\r', L'\n', 0xDCE9, L'z'});
    const auto edit = Add(m_pPage->AddEdit(odd));
    const auto combo = AddCombo(/*listOnly=*/false, {}, {L"mp3"});
    combo->SetWindowText(odd);
    // A plain edit and an editable combo box must behave alike; the casts give the list one
    // element type.
    for (KXEditCtrl* field : {static_cast<KXEditCtrl*>(edit.Get()), static_cast<KXEditCtrl*>(combo.Get())})
    {
        EXPECT_EQ(field->GetText(false, EDIT_DATA_DISPLAY), L"a b    c \xDCE9z");
        EXPECT_EQ(field->GetWindowText(), odd);
        m_pPage->Listen(field, {EVENT_TEXT_CHANGED});
        // Setting the text that the field already has is no change and reports nothing.
        field->SetWindowText(odd);
        EXPECT_THAT(m_pPage->TakeEvents(), IsEmpty());

        field->SetFocus();
        PressKey(kKeyEnd);
        Type(L"x");
        EXPECT_EQ(field->GetWindowText(), L"a b    c \xDCE9zx");
        // Back to what it showed, it stands for the given text again: an edit that ends where it began changes nothing.
        PressKey(kKeyBackspace);
        EXPECT_EQ(field->GetWindowText(), odd);
        field->SetWindowText(odd);
        EXPECT_EQ(field->GetWindowText(), odd);
        // The two events are the x and the Backspace. Setting the same text again adds no third.
        EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_TEXT_CHANGED, EVENT_TEXT_CHANGED));

        // Another program's text pasted over it is the user's own, even where it looks like what was given.
        ASSERT_TRUE(CClipboardHelper::StringToClipboard(L"a b    c \xDCE9z", nullptr, /*append=*/false));
        PressKey(kKeyA, kCommand);
        PressKey(kKeyV, kCommand);
        EXPECT_EQ(field->GetWindowText(), L"a b    c \xDCE9z");
        // The given text replaces the pasted one although both look the same in the field. Moving
        // the focus away and back starts a new round of editing, and the events so far are
        // dropped.
        field->SetWindowText(odd);
        m_pPage->SetFocus();
        field->SetFocus();
        m_pPage->TakeEvents();

        // The field's own text cut and pasted back is still the text it was given.
        PressKey(kKeyA, kCommand);
        PressKey(kKeyX, kCommand);
        EXPECT_EQ(field->GetWindowText(), L"");
        PressKey(kKeyV, kCommand);
        EXPECT_EQ(field->GetWindowText(), odd);

        // Typed by the user, the text is what was typed, even where it looks like what was given.
        PressKey(kKeyA, kCommand);
        PressKey(kKeyBackspace);
        Type(L"a b    c \xDCE9z");
        EXPECT_EQ(field->GetWindowText(), L"a b    c \xDCE9z");
        PressKey(kKeyEnd);
        // Going there and back with a y restores the typed text here, and not the given one as it
        // did with the x above.
        Type(L"y");
        PressKey(kKeyBackspace);
        EXPECT_EQ(field->GetWindowText(), L"a b    c \xDCE9z");
        // Retyping only a letter that shows as itself makes the shown text the value too.
        field->SetWindowText(odd);
        m_pPage->SetFocus();
        field->SetFocus();
        PressKey(kKeyHome);
        PressKey(kKeyRight, kShift);
        PressKey(kKeyBackspace);
        Type(L"a");
        EXPECT_EQ(field->GetWindowText(), L"a b    c \xDCE9z");
        // A blank typed over the one that stands for the line break is a blank.
        field->SetWindowText(odd);
        m_pPage->SetFocus();
        field->SetFocus();
        // The caret passes the a, and Shift+Right selects just the blank that stands for the line
        // feed.
        PressKey(kKeyHome);
        PressKey(kKeyRight);
        PressKey(kKeyRight, kShift);
        Type(L" ");
        EXPECT_EQ(field->GetWindowText(), L"a b    c \xDCE9z");
        m_pPage->TakeEvents();
    }
}

// A blank typed beside the blank that stands for a line break looks the same as that one: whichever of the two then
// goes, the field may hold the typed one, and the text is what it shows. So where a typed letter went over a
// selection and a paste put the rest back.
TEST_F(EditCtrl, ALetterTypedBesideTheSameOneIsTypedWhateverGoesAfter)
{
    const KXString odd(std::wstring{L'a', L'\n', L'b', L'\t', L'c'});
    const auto edit = Add(m_pPage->AddEdit(odd));
    const KXString shown = L"a b    c";
    // Each part starts from the given text, a fresh focus and the caret before the first letter,
    // whatever the part before it has left.
    const auto start = [&] {
        edit->SetWindowText(odd);
        m_pPage->SetFocus();
        edit->SetFocus();
        PressKey(kKeyHome);
    };

    start();
    // The typed blank goes in after the a, so the caret stands between it and the blank of the
    // line feed. Forward delete removes the latter, and the blank that is left is the typed one.
    PressKey(kKeyRight);
    Type(L" ");
    PressKey(kKeyForwardDelete);
    EXPECT_EQ(edit->GetWindowText(), shown);

    start();
    // Two steps lead past the a and the blank, so Shift+Right selects the b and it is copied. Then
    // the blank and the b are selected together, one typed blank replaces both, and the paste adds
    // the b again. The field looks as it did at the start, yet its blank is now a typed one.
    PressKey(kKeyRight);
    PressKey(kKeyRight);
    PressKey(kKeyRight, kShift);
    PressKey(kKeyC, kCommand);
    PressKey(kKeyHome);
    PressKey(kKeyRight);
    PressKey(kKeyRight, kShift);
    PressKey(kKeyRight, kShift);
    Type(L" ");
    PressKey(kKeyV, kCommand);
    EXPECT_EQ(edit->GetText(false, EDIT_DATA_DISPLAY), shown);
    EXPECT_EQ(edit->GetWindowText(), shown);

    // Typed and taken back where no neighbour looks the same, the given text stays.
    start();
    PressKey(kKeyRight);
    PressKey(kKeyRight);
    Type(L"x");
    PressKey(kKeyBackspace);
    EXPECT_EQ(edit->GetWindowText(), odd);
}

TEST_F(EditCtrl, MayBeDestroyedAtAnyOfItsEvents)
{
    const auto other = Add(m_pPage->AddEdit({}));
    for (const int event : kEditEvents)
    {
        auto edit = m_pPage->AddEdit(L"text");
        Place(edit, {10, 100, 200, 124});
        // Without this flag EVENT_RETURN_PRESSED would not come, and its round would leave the
        // field alive.
        edit->m_bReturnFiresEvent = true;
        edit->SetFocus();
        m_pPage->Listen(edit.Get(), {event});
        m_pPage->m_Reaction = [&] { m_pPage->RemoveControl(edit, /*destroy=*/true); };
        // This run of input brings every event in kEditEvents at some point. Once the field has
        // been destroyed, the rest of the input has to pass without it.
        Type(L"x");
        AdvanceClock(20);
        PressKey(kKeyReturn);
        PressKey(kKeyEscape);
        other->SetFocus();
        // The pointer turns null when the field is destroyed, so this also proves that the event
        // came.
        EXPECT_FALSE(edit) << event;
    }

    auto edit = m_pPage->AddEdit(L"text");
    Place(edit, {10, 100, 200, 124});
    // Here the field goes while its context menu is open, and an item is then chosen from the menu
    // of a field that no longer exists.
    Later([&] {
        m_pPage->RemoveControl(edit, /*destroy=*/true);
        Type(L"se");
        PressKey(kKeyReturn);
    });
    RightClick(edit);
}

TEST_F(EditCtrl, AMultiLineTextScrollsWithinItsRange)
{
    const auto edit = m_pPage->AddEdit({});
    edit->m_bMultiLine = true;
    Add(edit)->SetFocus();
    KXScrollbar& bar = *edit->GetScrollbars().GetVertical();
    EXPECT_FALSE(bar.IsWindowVisible(false, false));
    for (int line = 0; line < 20; ++line)
    {
        Type(L"line");
        PressKey(kKeyReturn);
    }
    EXPECT_TRUE(bar.IsWindowVisible(false, false));
    // Typing past the lower edge has scrolled the text, so the caret is inside the visible part.
    EXPECT_TRUE(edit->m_rcText.Contains(edit->m_rcCaret));

    const int bottom = edit->m_nScrollY;
    TurnWheel(edit, 1);
    // One notch upwards is three lines of the main font.
    EXPECT_EQ(edit->m_nScrollY, bottom - 3 * edit->GetMainFontHeight());
    // The extreme values must be cut to the range without overflowing: the largest ends near the
    // bottom, the smallest at 0, and the scrollbar shows the same position as the text.
    edit->OnScrollY(INT_MAX);
    EXPECT_LT(edit->m_nScrollY, bottom + 3 * edit->GetMainFontHeight());
    EXPECT_EQ(bar.GetPosition(), edit->m_nScrollY);
    edit->OnScrollY(INT_MIN);
    EXPECT_EQ(bar.GetPosition(), 0);

    // A text that fits leaves no range to scroll in, so the old offset of 100 must not stay
    // behind.
    edit->OnScrollY(100);
    edit->SetWindowText(L"short");
    EXPECT_EQ(edit->m_nScrollY, 0);
}

TEST_F(EditCtrl, LinksHaveAHandAndTheirTitleOnlyInRichText)
{
    const auto edit = Add(m_pPage->AddEdit({}));
    edit->SetTooltip(L"own");
    edit->SetText(L"go <a href=\"x\" title=\"R&amp;B\">here</a>", EDIT_FIRE_NEVER, EDIT_DATA_INTERNAL);
    // Without rich text the markup is shown as it stands. Character 33 is the r of "here", counted
    // with the tag in front of it, and it has no link.
    EXPECT_EQ(edit->OnGetTooltipText(CharacterSpot(edit, 33).point), L"own");

    // The flag is set directly, so the layout has to be made anew before positions are looked up.
    // The field now shows "go here", where 4 lies in the link and 0 before it.
    edit->m_bRich = true;
    edit->Layout();
    EXPECT_EQ(edit->OnGetTooltipText(CharacterSpot(edit, 4).point), L"R&B");
    EXPECT_EQ(edit->OnGetCursor(CharacterSpot(edit, 4).point), IDC_HAND);
    EXPECT_EQ(edit->OnGetTooltipText(CharacterSpot(edit, 0).point), L"own");
    EXPECT_EQ(edit->OnGetCursor(CharacterSpot(edit, 0).point), IDC_IBEAM);
}

TEST_F(EditCtrl, TheClearButtonShowsWhileThereIsText)
{
    const auto edit = m_pPage->AddEdit({});
    edit->m_bShowClearButton = true;
    Add(edit)->SetFocus();
    EXPECT_FALSE(edit->m_pClearButton->IsWindowVisible(false, false));
    Type(L"abc");
    // The button empties the field but leaves it the focus, so the d is typed into it and stands
    // alone.
    Click(edit->m_pClearButton);
    Type(L"d");
    EXPECT_EQ(edit->GetWindowText(), L"d");
}

TEST_F(EditCtrl, TheMenuButtonOpensTheMenuByClickAndByDownAndEditingGoesOn)
{
    const auto edit = m_pPage->AddEdit(L"a");
    edit->m_bShowMenuButton = true;
    Add(edit)->SetFocus();
    const auto selectAll = [] {
        Type(L"se");
        PressKey(kKeyReturn);
    };

    // Focusing the field has selected its text, and End drops that selection. So if b replaces the
    // a, "Select All" in the menu has worked; otherwise the text would be "ab".
    PressKey(kKeyEnd);
    Later(selectAll);
    Click(edit->m_pMenuButton);
    Type(L"b");
    EXPECT_EQ(edit->GetWindowText(), L"b");
    Later(selectAll);
    PressKey(kKeyDown);
    Type(L"c");
    EXPECT_EQ(edit->GetWindowText(), L"c");
}

TEST_F(EditCtrl, TheMenuOffersWhatCanBeDone)
{
    const auto edit = Add(m_pPage->AddEdit(L"a"));
    // With no selection, no earlier text and nothing to paste, there is just one thing to do.
    EXPECT_THAT(Menu(edit.Get()).GetEnabledItems(), ElementsAre("Select All"));
    CClipboardHelper::StringToClipboard(L"x", nullptr, /*append=*/false);
    // Replacing the text by a call can be undone as well, which is why "Undo" is offered next.
    edit->SetWindowText(L"b");
    edit->SelectAll();
    EXPECT_THAT(Menu(edit.Get()).GetEnabledItems(),
                ElementsAre("Cut", "Copy", "Paste", "Delete", "Undo", "Select All"));
    // Cut and copy would put the password on the clipboard, so they are not offered even with
    // everything selected.
    edit->m_bPassword = true;
    EXPECT_THAT(Menu(edit.Get()).GetEnabledItems(), ElementsAre("Paste", "Delete", "Undo", "Select All"));
    edit->m_bPassword = false;
    // Read-only takes away whatever would alter the text; copying, selecting and switching the
    // view remain.
    edit->m_nReadOnlyMode = EDIT_READ_ONLY;
    edit->m_bRich = edit->m_bFormattingMenu = true;
    EXPECT_THAT(Menu(edit.Get()).GetEnabledItems(), ElementsAre("+Design View", "HTML View", "Copy", "Select All"));
}

TEST_F(EditCtrl, TheMenuEditsAndFormatsWithoutEndingTheEditing)
{
    const auto edit = Add(m_pPage->AddEdit(L"ab"));
    edit->m_bRich = edit->m_bFormattingMenu = true;
    edit->SetFocus();
    m_pPage->Listen(edit.Get(), {EVENT_FOCUS_LOST});
    const auto getMarkup = [&] { return edit->GetText(/*selectedOnly=*/false, EDIT_DATA_INTERNAL); };

    // Nothing is selected by hand: the focus has selected both letters, so the format applies to
    // all of the text.
    ChooseFromMenu(edit, L"b");
    EXPECT_EQ(getMarkup(), L"<b>ab</b>");
    EXPECT_THAT(Menu(edit.Get()).GetEnabledItems(), testing::Contains("+Bold"));
    // Choosing the checked item again takes the format off, so the markup below has the color
    // alone.
    ChooseFromMenu(edit, L"b");
    ChooseFromMenu(edit, L"c", L"r");
    EXPECT_EQ(getMarkup(), L"<font color=\"FF0000\">ab</font>");
    // In the HTML view the markup itself is the text being edited, so both ways of reading it
    // agree.
    ChooseFromMenu(edit, L"h");
    EXPECT_EQ(edit->GetWindowText(), getMarkup());
    ChooseFromMenu(edit, L"se");
    ChooseFromMenu(edit, L"cu");
    Type(L"z");
    EXPECT_EQ(edit->GetWindowText(), L"z");
    EXPECT_THAT(m_pPage->TakeEvents(), IsEmpty());
}

TEST_F(EditCtrl, TheMenuCorrectsAndLearnsWords)
{
    // Knows just "the" at first, learns a word when asked to add it, and has a suggestion for
    // "teh" alone. Any other word is unknown and without suggestions.
    struct Checker : ISpellChecker
    {
        int CheckWord(const wchar_t* word, wchar_t** suggestions, int add, int) override
        {
            if (add)
                known.Add(word);
            if (suggestions && KXString(word) == L"teh")
            {
                // The string belongs to the caller, so the old one is freed before the new one
                // takes its place.
                KXCom::SysFreeString(*suggestions);
                *suggestions = KXCom::SysAllocString(L"(1:1)(1:1)(3:the)");
            }
            return known.ContainsString(word);
        }
        KXStringArray known{L"the"};
    };
    const auto edit = m_pPage->AddEdit(L"zork teh");
    edit->m_pSpellChecker.Assign(new Checker);
    Add(edit);
    // Unknown words are marked in this color, so counting its pixels tells whether any mark is
    // left.
    constexpr uint32_t kMark = 0xFF0000;

    // Character 6 is in "teh", and t picks the suggestion. "zork" is still unknown, so a mark must
    // remain.
    ChooseFromMenu(CharacterSpot(edit, 6), L"t");
    EXPECT_EQ(edit->GetWindowText(), L"zork the");
    EXPECT_EQ(GetSelectedText(edit.Get()), L"the");
    EXPECT_GT(TakeScreenshot(edit).Count(kMark), 0);
    KXEditCtrlPosition onUnknownWord(edit.Get());
    onUnknownWord.m_nPiece = 1;
    const Texts items = Menu(edit.Get(), &onUnknownWord).GetItems();
    EXPECT_THAT(Texts(items.begin(), items.begin() + 3), ElementsAre("Add 'zork' To Dictionary", "-", "Cut"));
    // The a picks the item that adds the word. Now both words are known, and the mark has to go
    // without the text being changed.
    ChooseFromMenu(CharacterSpot(edit, 1), L"a");
    EXPECT_EQ(TakeScreenshot(edit).Count(kMark), 0);
}

TEST_F(EditCtrl, HoldingALetterOffersItsAccents)
{
    const auto edit = Add(m_pPage->AddEdit({}));
    edit->SetFocus();
    Type(L"1e");
    // Escape closes the offer and keeps the e that was typed, without adding another one.
    Later([] { PressKey(kKeyEscape); });
    HoldKey(kKeyE, U'e');
    EXPECT_EQ(edit->GetWindowText(), L"1e");

    Later([] {
        TakeScreenshot(FindNewest("KXMenuWnd")).Save("accents");
        // Down goes to the first accent, and Return puts it in place of the e.
        PressKey(kKeyDown);
        PressKey(kKeyReturn);
    });
    HoldKey(kKeyE, U'e');
    // A key without accents simply repeats: the held 1 enters one more character.
    HoldKey(kKey1, U'1');
    EXPECT_EQ(edit->GetWindowText(), L"1è1");
}

TEST_F(EditCtrl, ThePromptInsertsAtTheCaret)
{
    const auto edit = Add(m_pPage->AddEdit(L"ab"));
    edit->SetFocus();
    PressKey(kKeyHome);
    PressKey(kKeyRight);
    // The round with Escape must enter nothing, so the character occurs once in the result.
    for (const int key : {kKeyEscape, kKeyReturn})
    {
        Later([key] {
            Type(L"音");
            TakeScreenshot(FindNewest("KXSpecialCharactersWnd")).Save("special-characters");
            PressKey(key);
        });
        PressKey(kKeyK, kCommand);
    }
    // Goes in behind the new character, which shows that the caret has moved past it and that the
    // field has the focus again.
    Type(L"-");
    EXPECT_EQ(edit->GetWindowText(), L"a音-b");
}

// What the prompt enters is the user's own, as typed text is: a blank entered beside the blank that stands for a line
// break, and the line break then deleted, leaves the text that the field shows.
TEST_F(EditCtrl, ThePromptEntersTypedText)
{
    const KXString odd(std::wstring{L'a', L'\n', L'b'});
    const auto edit = Add(m_pPage->AddEdit(odd));
    edit->SetFocus();
    PressKey(kKeyHome);
    // The caret is after the a, so the entered blank comes before the one that stands for the line
    // feed, and forward delete removes the latter.
    PressKey(kKeyRight);
    Later([] {
        Type(L" ");
        PressKey(kKeyReturn);
    });
    PressKey(kKeyK, kCommand);
    EXPECT_EQ(edit->GetText(false, EDIT_DATA_DISPLAY), L"a  b");
    PressKey(kKeyForwardDelete);
    EXPECT_EQ(edit->GetWindowText(), L"a b");
}

TEST_F(EditCtrl, CompletesOnlyAnUnambiguousPrefix)
{
    const auto edit = m_pPage->AddEdit({});
    // "Alpha" is listed twice but counts as one match. "a" is shorter than the prefix, and "Real"
    // holds the letters but does not begin with them.
    EXPECT_EQ(edit->GetAutoCompleteText(L"al", {L"Beta", L"Alpha", L"a", L"Alpha", L"Real"}, /*choiceCase=*/true),
              L"Alpha");
    // With choiceCase false the typed letters keep their case and only the rest, "pha", comes from
    // the choice.
    EXPECT_EQ(edit->GetAutoCompleteText(L"aL", {L"Alpha"}, /*choiceCase=*/false), L"aLpha");
    // Two choices that differ in case alone are different matches, so nothing is completed.
    EXPECT_EQ(edit->GetAutoCompleteText(L"al", {L"Alpha", L"alpha"}, /*choiceCase=*/true), L"");
}

class InPlaceEditor : public FieldTest, public IUniversalEditNotification
{
protected:
    using Note = std::pair<int, long long>;

    void OpenEditor(bool multiLine)
    {
        // Owned by the fixture: a second call, or a reset, destroys the editor before.
        m_wndEditor.Reset(
            new CUniversalEditCtrl(kDefaultColor, kDefaultColor, /*readOnly=*/false, /*wantsReturn=*/true));
        ASSERT_TRUE(
            m_wndEditor->CreateEditControl(m_pPage, multiLine, nullptr, /*password=*/false, /*textFilter=*/false));
        m_wndEditor->SetText(L"a;b", nullptr);
        m_wndEditor->SetNotificationTarget(this);
        // The given height of 10 is only a start, as growToIdeal lets the editor take the height
        // it needs.
        m_wndEditor->Show({20, 100, 220, 110}, /*growToIdeal=*/true, /*focus=*/true);
        Settle();
        // Whatever was reported during the opening is dropped, so a test sees just what its own
        // input causes.
        m_Notes.clear();
    }

    bool UniversalEdit_Notify(CUniversalEditCtrl*, UNIVERSAL_EDIT_NOTIFICATIONS code, long long value) override
    {
        m_Notes.emplace_back(code, value);
        return true;
    }

    // Declared before the editor and so destroyed after it: a notification sent while the editor
    // goes away would still find the list.
    std::vector<Note> m_Notes;
    KXOwnedWndPtr<CUniversalEditCtrl> m_wndEditor;
};

TEST_F(InPlaceEditor, PassesNavigationKeysAndTheEndToItsOwner)
{
    OpenEditor(/*multiLine=*/false);
    EXPECT_EQ(m_wndEditor->GetParentRect(), KXRect(20, 100, 220, 100 + KXLayoutWnd::GetButtonHeight()));
    // The text is selected when the editor opens, so the x replaces all of "a;b".
    Type(L"x");
    EXPECT_EQ(m_wndEditor->GetText(), L"x");
    // Takes the notes and leaves an empty list, so the keys below are recorded from the start.
    EXPECT_EQ(std::exchange(m_Notes, {}).back(), Note(UNIVERSAL_EDIT_CHANGED, 0));

    // Home is used by the editor itself and does not show up in the notes; the other three are
    // passed on.
    for (const int key : {kKeyHome, kKeyDown, kKeyPageUp, kKeyTab})
        PressKey(key);
    // Together with Command, End and Return also go to the owner as navigation.
    PressKey(kKeyEnd, kCommand);
    PressKey(kKeyReturn, kCommand);
    EXPECT_EQ(m_wndEditor->GetEndResult(), CUniversalEditCtrl::EEndResults::Saved);
    PressKey(kKeyEscape);
    EXPECT_EQ(m_wndEditor->GetEndResult(), CUniversalEditCtrl::EEndResults::Cancelled);
    Click(Add(m_pPage->AddEdit({})));
    const auto key = [](int code) { return Note(UNIVERSAL_EDIT_NAVIGATE, code); };
    EXPECT_THAT(m_Notes, ElementsAre(key(kKeyDown), key(kKeyPageUp), key(kKeyTab), key(kKeyEnd), key(kKeyReturn),
                                     Note(UNIVERSAL_EDIT_END, 0), Note(UNIVERSAL_EDIT_FOCUS_LOST, 0)));
}

TEST_F(InPlaceEditor, AMultiLineOneKeepsItsKeysAndGivesTheFocusBack)
{
    OpenEditor(/*multiLine=*/true);
    EXPECT_GE(m_wndEditor->GetClientRect().Height(), KXLayoutWnd::GetTextHeight(6));
    // In several lines these keys move within the text, so the owner must hear of none of them.
    for (const int key : {kKeyDown, kKeyUp, kKeyPageDown})
        PressKey(key);
    EXPECT_THAT(m_Notes, IsEmpty());

    // Joined with "|", two values would read "a|b"; the semicolon is thus plain text here and
    // separates nothing.
    KXStringArray values;
    m_wndEditor->GetText(values);
    EXPECT_THAT(values.GetList(L"|"), L"a;b");
    // Destroying the editor while it has the focus hands the focus to the page, without reporting
    // an end or a loss of focus.
    m_wndEditor.Reset();
    EXPECT_TRUE(HasFocus(m_pPage));
    EXPECT_THAT(m_Notes, IsEmpty());
}

} // namespace

// Undo and redo bring back a text with what of it the user typed: what they typed comes back typed, even where it looks
// like the given text, and undoing back to the given text gives it again.
TEST_F(EditCtrl, UndoAndRedoBringBackWhatWasTypedAsTyped)
{
    const KXString odd(std::wstring{L'a', L'\n', L'b'});
    const auto edit = Add(m_pPage->AddEdit(odd));
    edit->SetFocus();
    PressKey(kKeyA, kCommand);
    PressKey(kKeyBackspace);
    Type(L"a b");
    EXPECT_EQ(edit->GetWindowText(), L"a b");
    PressKey(kKeyA, kCommand);
    PressKey(kKeyBackspace);
    // Brings back the deleted text, which still counts as typed although it looks like the given
    // one.
    PressKey(kKeyZ, kCommand);
    EXPECT_EQ(edit->GetWindowText(), L"a b");
    // Each letter is an undo step of its own, so three steps empty the field. One more takes back
    // the first deletion and restores the given text with its line feed.
    for (int step = 0; step < 3; ++step)
        PressKey(kKeyZ, kCommand);
    EXPECT_EQ(edit->GetText(false, EDIT_DATA_DISPLAY), L"");
    PressKey(kKeyZ, kCommand);
    EXPECT_EQ(edit->GetWindowText(), odd);
    // The first redo deletes the given text again and the other three enter the letters, which are
    // typed ones once more.
    for (int step = 0; step < 4; ++step)
        PressKey(kKeyY, kCommand);
    EXPECT_EQ(edit->GetText(false, EDIT_DATA_DISPLAY), L"a b");
    EXPECT_EQ(edit->GetWindowText(), L"a b");
}
