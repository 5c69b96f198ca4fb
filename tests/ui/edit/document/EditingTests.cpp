/*
 * Checks what keys, insertions, the clipboard, undo and clicks do to the text and selection of an
 * edit control, and which events its owner gets. Check and Insert carry the table-like cases: each
 * sets a marked string, performs one action and reads the marked result. Flags and limits put on
 * the field stay in force for the later cases of the same test, and so does the clipboard, so the
 * order of the cases matters.
 */
#include "tests/ui/edit/document/DocumentTest.h"

#include "tests/support/Process.h"

#include "ui/edit/document/KXEditCtrlTagStack.h"
#include "ui/window/CClipboardHelper.h"

#include <sys/stat.h>

namespace
{

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

struct KeyCase
{
    const wchar_t* before;
    int key;
    uint32_t modifiers;
    const wchar_t* after;
};

class EditDocument : public DocumentTest
{
protected:
    void Check(std::initializer_list<KeyCase> cases)
    {
        for (const KeyCase& each : cases)
        {
            Set(each.before);
            Press(each.key, each.modifiers);
            EXPECT_EQ(Get(), each.after) << "from " << KXString(each.before) << " by key " << each.key;
        }
    }

    // Display mode takes the text as characters to be shown, so a rich field escapes it. The
    // internal and balanced modes take it as markup.
    KXString Insert(const wchar_t* into, const wchar_t* text, KXEditDataModes mode = EDIT_DATA_DISPLAY)
    {
        Set(into);
        m_pField->InsertString(text, /*keepSelected=*/false, mode);
        return Get();
    }

    // Tokens are joined by commas, so an empty token shows as two commas in a row, as in
    // "a,c,,de".
    KXString GetTokens() const
    {
        KXStringArray texts;
        for (const KXEditCtrlToken* token : m_pField->m_aryTokens)
            texts.Add(token->GetToken());
        return texts.GetList(L',');
    }
};

TEST_F(EditDocument, KeysInPlainText)
{
    // The field is not rich here, so tags and entities are ordinary characters that the caret
    // enters. A plain arrow key collapses a range to its end on that side: Right turns "|ab^c"
    // into "ab|c", although the caret was on the left. With the command modifier the caret goes to
    // the start of a word, and Shift leaves the anchor where it was.
    Check({
        {L"a|<b>c", kKeyRight, 0, L"a<|b>c"},
        {L"ab|c", kKeyLeft, kShift, L"a|b^c"},
        {L"|ab^c", kKeyRight, 0, L"ab|c"},
        {L"a^b|c", kKeyLeft, 0, L"a|bc"},
        {L"foo ba|r", kKeyLeft, kCommand, L"foo |bar"},
        {L"foo |bar", kKeyLeft, kCommand, L"|foo bar"},
        {L"|foo bar", kKeyRight, kCommand, L"foo |bar"},
        {L"|it's 12,", kKeyRight, kCommand | kShift, L"^it's |12,"},
        {L"^one two| three four", kKeyRight, kCommand, L"one two |three four"},
        {L"a < |less &amp; b", kKeyRight, kCommand, L"a < less |&amp; b"},
        {L"a|bc", kKeyEnd, kShift, L"a^bc|"},
        {L"ab|c", kKeyHome, 0, L"|abc"},
        {L"a|bc", kKeyA, kCommand, L"^abc|"},
        {L"a<b>|c", kKeyBackspace, 0, L"a<b|c"},
        {L"|ab", kKeyBackspace, 0, L"|ab"},
        {L"a|bc", kKeyForwardDelete, 0, L"a|c"},
        {L"ab|", kKeyForwardDelete, 0, L"ab|"},
        {L"ab|cde^f", kKeyForwardDelete, 0, L"ab|f"},
        {L"^abc|", kKeyBackspace, 0, L"|"},
        {L"a|bc", kKeyEscape, kShift, L"|"},
        {L"^ab|c", kKeyB, kCommand, L"^ab|c"},
        {L"a|b", kKeyDown, 0, L"a|b"},
    });
    EXPECT_TRUE(m_pField->m_bEditing);

    // Down belongs to the field only while a single line is being edited.
    EXPECT_TRUE(Press(kKeyDown));
    m_pField->FinishEditing(/*update=*/true);
    EXPECT_FALSE(Press(kKeyDown));
    m_pField->m_bMultiLine = true;
    EXPECT_FALSE(Press(kKeyDown));
}

TEST_F(EditDocument, MovesAndDeletesPassOverTags)
{
    m_pField->m_bRich = true;
    // Tags take no caret step of their own and an entity counts as one character. Stepping right
    // over "a" also passes an opening tag behind it, but stops before a closing one. A deletion
    // that empties an element removes its tags too, though only the innermost pair: when x goes
    // from the i element inside b, the empty b pair stays. Backspace behind an opening tag at the
    // start of the text deletes nothing and just moves the caret before the tag.
    Check({
        {L"|a<b>c", kKeyRight, 0, L"a<b>|c"},
        {L"a<b>|c", kKeyLeft, 0, L"|a<b>c"},
        {L"|<b>x", kKeyRight, 0, L"<b>|x"},
        {L"|&amp;x", kKeyRight, 0, L"&amp;|x"},
        {L"x&amp;|", kKeyLeft, 0, L"x|&amp;"},
        {L"<f>a|b</f>c", kKeyRight, 0, L"<f>ab|</f>c"},
        {L"<f>ab</f>|c", kKeyLeft, 0, L"<f>ab|</f>c"},
        {L"|<b>fo</b>o <i>bar", kKeyRight, kCommand, L"<b>fo</b>o <i>|bar"},
        {L"x <b>fo</b>o|", kKeyLeft, kCommand, L"x <b>|fo</b>o"},
        {L"x<b>y</b>|", kKeyBackspace, 0, L"x|"},
        {L"a<br />|b", kKeyBackspace, 0, L"a|b"},
        {L"<b>|x</b>", kKeyBackspace, 0, L"|<b>x</b>"},
        {L"<b>x|</b>yz", kKeyForwardDelete, 0, L"<b>x</b>|z"},
        {L"|<b>xy</b>", kKeyForwardDelete, 0, L"<b>|y</b>"},
        {L"<b>x|</b>", kKeyForwardDelete, 0, L"<b>x</b>|"},
        {L"a^<b>b&lt;|c</b>", kKeyBackspace, 0, L"a<b>|c</b>"},
        {L"a<b><i>x|</i></b>", kKeyBackspace, 0, L"a<b>|</b>"},
        {L"<i>a<b></i></b>bc|", kKeyBackspace, 0, L"<i>a<b></i></b>b|"},
    });

    // The address holds "<" and entities a hundred times over, which makes a tag of 1011
    // characters. Going left from behind it must find the real start of the tag, not the nearest
    // "<".
    KXString link = L"<a href=\"";
    for (int repeat = 0; repeat < 100; repeat++)
        link += L"long<&amp;";
    link += L"\">";
    Check({{L"xy" + link + L"|z", kKeyLeft, 0, L"x|y" + link + L"z"},
           {L"xy" + link + L"|z", kKeyBackspace, 0, L"x|" + link + L"z"}});
}

TEST_F(EditDocument, FormattingTheSelection)
{
    m_pField->m_bRich = true;
    // In the ranges here the first selected character decides: if it is bold, the whole range
    // loses bold, otherwise all of it becomes bold. Parts that are already bold merge into the new
    // element, while a border of another element splits the range, so each run gets a pair of its
    // own and the nesting stays valid. A caret without a range gets an empty pair to type into, or
    // splits the element that it stands in.
    Check({
        {L"a^bc|d", kKeyB, kCommand, L"a<b>|bc</b>^d"},
        {L"a<b>|bc</b>^d", kKeyB, kCommand, L"a|bc^d"},
        {L"a|b", kKeyU, kCommand, L"a<u>|</u>b"},
        {L"<i>a|b</i>", kKeyI, kCommand, L"<i>a</i><i>|b</i>"},
        {L"^x<i>y</i>z|", kKeyB, kCommand, L"<b>|x</b><i><b>y</b></i><b>z</b>^"},
        {L"^a<b>b</b>c|", kKeyB, kCommand, L"<b>|abc</b>^"},
        {L"<b>a^b</b>c|", kKeyB, kCommand, L"<b>a</b>|bc^"},
        {L"^a<b>b|c</b>", kKeyB, kCommand, L"<b>|ab^c</b>"},
        {L"<b><b>a^b|c</b></b>", kKeyB, kCommand, L"<b><b>a</b></b>|b<b><b>^c</b></b>"},
        {L"^a</b>b|", kKeyB, kCommand, L"<b>|a</b></b><b>b</b>^"},
    });

    KXEditCtrlTag red(L"font");
    red.AddAttribute(L"color", L"F00");
    // The new element goes inside the existing font element, so the size there stays in force. The
    // b lies outside it and gets its own pair.
    Set(L"<font size=9>^a</font>b|");
    EXPECT_FALSE(m_pField->TagSelection(&red));
    EXPECT_EQ(Get(), LR"(<font size=9><font color="F00">|a</font></font><font color="F00">b</font>^)");

    // Formatting across a token border joins the tokens. The anchor comes back at offset 10, which
    // is counted from the start of the joined text.
    SetTokens({L"ab", L"cd"});
    Select(At(1), At(1, /*token=*/1));
    m_pField->Bold();
    EXPECT_EQ(Get(), L"a<b>|bc</b>^d");
}

TEST_F(EditDocument, DeletingAcrossTokens)
{
    // A deletion at a token's edge reaches into its neighbour: Backspace before "c" takes the b of
    // "ab". A token that is emptied this way goes as well, so Forward Delete behind "ab" leaves
    // three tokens, not four. Backspace before "de" just removes the empty token in front of it
    // and puts the caret behind "c".
    const struct
    {
        KXEditCtrlPosition caret;
        KXEditCtrlPosition anchor;
        int key;
        const wchar_t* tokens;
        KXEditCtrlPosition after;
    } cases[] = {
        {At(0, 1), At(0, 1), kKeyBackspace, L"a,c,,de", At(1)},
        {At(2), At(2), kKeyForwardDelete, L"ab,,de", At(0, 1)},
        {At(0, 3), At(0, 3), kKeyBackspace, L"ab,c,de", At(1, 1)},
        {At(2), At(1, 3), kKeyBackspace, L"ab,e", At(2)},
        {At(1, 1), At(0), kKeyBackspace, L",de", At(0)},
    };
    for (const auto& [caret, anchor, key, tokens, after] : cases)
    {
        // The tokens are made anew for each case. The positions in the table were built before any
        // of these tokens existed and hold only an index and an offset, so they fit each new set.
        SetTokens({L"ab", L"c", L"", L"de"});
        Select(caret, anchor);
        Press(key);
        EXPECT_EQ(GetTokens(), tokens);
        EXPECT_TRUE(m_pField->m_Selection.m_Caret == after) << KXString(tokens);
        EXPECT_FALSE(m_pField->m_Selection.GetIsRangeSelected());
    }
}

TEST_F(EditDocument, HooksMayStartANewTokenAndRemoveAccents)
{
    struct TokenField : Field
    {
        bool GetEditStartsNewToken() override { return true; }
        bool GetRemoveAccents() const override { return true; }
    };
    m_pField = AddChild<TokenField>(*m_pPage, kFieldRect);
    m_pField->SetText(L"caf\u00E9");
    ASSERT_TRUE(m_pField->StartEditing(nullptr, EDIT_SELECT_KEEP));
    m_pField->InsertString(L"un ");
    // The inserted text stands as a token of its own in front of the old one. The token still has
    // its accent, which is dropped only in what GetText returns.
    EXPECT_EQ(GetTokens(), L"un ,caf\u00E9");
    EXPECT_EQ(m_pField->GetText(), L"un cafe");
}

TEST_F(EditDocument, InsertedTextIsNormalised)
{
    // In a single line a line break of two characters becomes one space and a tab becomes four.
    EXPECT_EQ(Insert(L"a^b|c", L"1\r\n2\t<"), L"a1 2    <|c");
    m_pField->m_bMultiLine = m_pField->m_bKeepTabs = true;
    // With several lines, both a CR LF pair and a lone CR are stored as one line feed, and GetText
    // writes each of them out as CR LF.
    EXPECT_EQ(Insert(L"", L"1\r\n2\r\t"), L"1\n2\n\t|");
    EXPECT_EQ(m_pField->GetText(), L"1\r\n2\r\n\t");

    m_pField->m_bRich = true;
    // Display text is escaped and its line feed turns into a break tag. In internal text the line
    // feed and the tab become one space each, even with m_bKeepTabs set, comments vanish along
    // with any tag inside them, and break tags are brought to one spelling.
    EXPECT_EQ(Insert(L"", L"<\"&'\x01>\n"), L"&lt;&quot;&amp;'\x01&gt;<br />|");
    EXPECT_EQ(Insert(L"", L"a<BR>\n<!-- <b> -->\tb<br >", EDIT_DATA_INTERNAL), L"a<br />  b<br />|");
    EXPECT_EQ(Insert(L"", L"<b>a\nb</b>", EDIT_DATA_BALANCED), L"<b>a<br />b</b>|");

    Set(L"<b>x^y|</b>z");
    // Balanced mode adds the tags that are open around the selection, so the piece can stand
    // alone. Internal mode returns just the stored stretch.
    EXPECT_EQ(m_pField->GetText(/*selectedOnly=*/true, EDIT_DATA_BALANCED), L"<b>y</b>");
    EXPECT_EQ(m_pField->GetText(/*selectedOnly=*/true, EDIT_DATA_INTERNAL), L"y");
    m_pField->InsertString(L"new", /*keepSelected=*/true);
    EXPECT_EQ(Get(), L"<b>x^new|</b>z");
}

TEST_F(EditDocument, InsertionNeverLandsInsideATag)
{
    m_pField->m_bRich = true;
    // This leaves the caret at offset 3, which would fall inside the font tag of the text set
    // next. The insertion has to move back to the front of the tag, or it would break it.
    Set(L"abc|def");
    m_pField->SetText(L"x<font size=9>y", EDIT_FIRE_NEVER, EDIT_DATA_INTERNAL);
    m_pField->InsertString(L"!");
    EXPECT_EQ(Get(), L"x!|<font size=9>y");
    EXPECT_EQ(Insert(L"x<unfinished|", L"!"), L"x!|<unfinished");
}

TEST_F(EditDocument, LimitsCountDisplayCharactersAndRefuseWithoutLoss)
{
    m_pField->m_nMaximumLength = 5;
    // Whatever still fits is taken and the rest is cut: three characters leave room for two. A
    // selection about to be replaced gives its room back, and a tab counts as its four spaces.
    EXPECT_EQ(Insert(L"abc|", L"1234"), L"abc12|");
    EXPECT_EQ(Insert(L"abcde|", L"1"), L"abcde|");
    EXPECT_EQ(Insert(L"a^bc|de", L"123"), L"a12|de");
    EXPECT_EQ(Insert(L"abc|", L"\t"), L"abc  |");
    m_pField->m_bRich = true;
    // Tags do not count towards the limit and an entity counts as one. When markup is cut in the
    // middle of an element, its closing tag is kept.
    EXPECT_EQ(Insert(L"<i>abc</i>|", L"&<>"), L"<i>abc</i>&amp;&lt;|");
    EXPECT_EQ(Insert(L"abc|", L"1<b>23</b>", EDIT_DATA_INTERNAL), L"abc1<b>2</b>|");

    m_pField->m_nMaximumLength = 0;
    m_pField->m_bTextFilter = true;
    // The filter judges the text that would result. A control character that is inserted or would
    // remain refuses the whole insertion and leaves the selection as it was, but one that is
    // selected is replaced and does no harm.
    EXPECT_EQ(Insert(L"a^b|", L"\x01"), L"a^b|");
    EXPECT_EQ(Insert(L"\x01^b|", L"c"), L"\x01^b|");
    EXPECT_EQ(Insert(L"a^\x01|", L"c"), L"ac|");
}

TEST_F(EditDocument, AClickOnALinkOpensTheInnermostAddress)
{
    const test::TempFolder folder;
    // The old value is copied, because setenv may invalidate the pointer that getenv returned.
    const std::string path = getenv("PATH");
    setenv("PATH", folder.Path().c_str(), 1);
    // With PATH reduced to this folder, the field can find only this script as xdg-open. The
    // script itself relies on the shell's built-in printf, as no other program can be found
    // either. It ends each argument with "|", so the expected text also proves that there was just
    // one.
    test::WriteFile(folder / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" >> \"$PATH/opened\"\n");
    chmod((folder / "xdg-open").c_str(), 0700);

    const KXString text = L"<a href=outer>o<a href=inner>i</a></a>x";
    KXEditCtrlPosition position = At(0);
    // The x stands behind both closing tags, so no link is open there and the click is not taken.
    for (const auto& [character, opens] : {std::pair{L'x', false}, {L'i', true}})
    {
        KXEditCtrlTagStack stack(m_pField);
        stack.ParseToCharacter(text, text.Find(character));
        EXPECT_EQ(m_pField->ProcessLeftClickClickableItem({}, position, stack), opens) << static_cast<int>(character);
    }
    // The script runs in another process, so its output has to be waited for before PATH is
    // restored.
    EXPECT_TRUE(test::WaitUntil(
        [&] { return test::Exists(folder / "opened") && test::ReadFile(folder / "opened") == "http://inner|"; }));
    setenv("PATH", path.c_str(), 1);
}

TEST_F(EditDocument, Clipboard)
{
    CClipboardHelper::StringToClipboard(L"a\r\nb\r\nc\r\n", nullptr, /*append=*/false);
    // Three lines pasted into a single line become a list with semicolons, and the last line break
    // adds no empty entry. The two lines below, parted by a bare line feed, yield just the first.
    Check({{L"|", kKeyV, kCommand, L"a;b;c|"}});
    CClipboardHelper::StringToClipboard(L"a\nb", nullptr, /*append=*/false);
    // The cases build on each other: the cut puts "yz" on the clipboard for the next paste.
    // Copying without a selection takes the whole text, which the password cases below rely on.
    Check({
        {L"|", kKeyInsert, kShift, L"a|"},
        {L"x^yz|", kKeyX, kCommand, L"x|"},
        {L"|", kKeyV, kCommand, L"yz|"},
        {L"wh|ole", kKeyC, kCommand, L"wh|ole"},
    });
    // Copying and cutting are refused in a password field. That the last paste still gives "whole"
    // shows that the clipboard was left alone too.
    m_pField->m_bPassword = true;
    Check({
        {L"^secret|", kKeyC, kCommand, L"^secret|"},
        {L"^secret|", kKeyForwardDelete, kShift, L"^secret|"},
        {L"|", kKeyV, kCommand, L"whole|"},
    });
}

TEST_F(EditDocument, NoKeyChangesAReadOnlyText)
{
    m_pField->m_bRich = true;
    m_pField->m_nReadOnlyMode = EDIT_READ_ONLY;
    for (const wchar_t* text : {L"first", L"second", L"third"})
        m_pField->SetText(text);
    // Going back from "third" to "second" leaves a step in either direction, so the undo and redo
    // keys below would have something to change if they were obeyed.
    m_pField->Undo();
    CClipboardHelper::StringToClipboard(L"pasted", nullptr, /*append=*/false);
    EXPECT_FALSE(m_pField->StartEditing());

    Select(At(1), At(3));
    Press(kKeyEscape, kShift);
    for (const int key : {kKeyV, kKeyZ, kKeyY, kKeyB, kKeyI, kKeyU, kKeyK, kKeyX, kKeyBackspace, kKeyForwardDelete})
    {
        // The keys count as handled even though they change nothing.
        EXPECT_TRUE(Press(key, kCommand));
        EXPECT_EQ(Get(), L"s|ec^ond") << key;
    }
}

TEST_F(EditDocument, UndoReachesTheEmptyFieldAndSelectsTheOldestText)
{
    m_pField->StartEditing();
    m_pField->InsertString(L"a");
    m_pField->InsertString(L"b");
    // Undo goes back one insertion at a time down to the empty text. A further undo stays there,
    // and redo then brings back "a".
    for (const auto& [key, text] : {std::pair{kKeyZ, L"a|"}, {kKeyZ, L"|"}, {kKeyZ, L"|"}, {kKeyY, L"a|"}})
    {
        Press(key, kCommand);
        EXPECT_EQ(Get(), text);
        EXPECT_TRUE(m_pField->m_bEditing);
    }

    m_pField = AddChild<Field>(*m_pPage, kFieldRect);
    // Here the oldest state is a text that was set, not typed. Undo selects all of it instead of
    // returning the caret to offset 3.
    Insert(L"giv|en", L"x");
    m_pField->Undo();
    EXPECT_EQ(Get(), L"^given|");
}

TEST_F(EditDocument, CompletionIsOfferedUntilSomethingElseHappens)
{
    m_pField->m_aryChoices = {L"Alpha"};
    // The choice matches regardless of case. The missing "pha" is added as a selection with the
    // caret before it, so further typing replaces it, and Tab takes over the choice in its own
    // spelling.
    EXPECT_EQ(Insert(L"a|", L"l"), L"al|pha^");
    EXPECT_TRUE(Press(kKeyTab));
    EXPECT_EQ(Get(), L"Alpha|");
    // Nothing is offered when the caret is not at the end of the text, although "al" would match.
    EXPECT_EQ(Insert(L"|l", L"a"), L"a|l");

    for (const auto& [key, modifiers] : {std::pair{kKeyBackspace, 0u},
                                         {kKeyX, kCommand},
                                         {kKeyZ, kCommand},
                                         {kKeyLeft, 0u},
                                         {kKeyHome, 0u},
                                         {kKeyA, kCommand},
                                         {kKeyEscape, 0u}})
    {
        Insert(L"a|", L"l");
        Press(key, modifiers);
        EXPECT_FALSE(Press(kKeyTab)) << key;
    }

    m_pField->m_nMaximumLength = 4;
    // "Alpha" has five characters and would exceed the limit, so no offer is made.
    EXPECT_EQ(Insert(L"a|", L"l"), L"al|");
}

TEST_F(EditDocument, ChangesAreAnnouncedOnceEachAndOnceWhenTheyStop)
{
    m_pPage->Listen(m_pField, {EVENT_TEXT_CHANGED, EVENT_TEXT_CHANGES_STOPPED, EVENT_EDIT_FINISHED,
                               EVENT_RETURN_PRESSED, EVENT_EDIT_COMMIT, EVENT_EDIT_CANCEL});
    // Set never fires, and setting the text that is already there is no change, so neither is
    // announced.
    Set(L"a|");
    m_pField->SetText(L"a");
    EXPECT_THAT(m_pPage->TakeEvents(), IsEmpty());

    m_pField->m_nChangesStopDelayMS = 100;
    for (const wchar_t* text : {L"b", L"c"})
    {
        m_pField->InsertString(text);
        // The second insertion comes after 60 ms, within the delay of 100, and starts the wait
        // again. At 120 ms only 60 have passed since the last change, so the stop is not announced
        // yet.
        AdvanceClock(60);
    }
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_TEXT_CHANGED, EVENT_TEXT_CHANGED));
    AdvanceClock(300);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_TEXT_CHANGES_STOPPED));

    m_pField->m_bReturnFiresEvent = true;
    EXPECT_FALSE(Press(kKeyReturn));
    EXPECT_FALSE(Press(kKeyEscape));
    EXPECT_THAT(m_pPage->TakeEvents(),
                ElementsAre(EVENT_RETURN_PRESSED, EVENT_EDIT_COMMIT, EVENT_EDIT_FINISHED, EVENT_EDIT_CANCEL));

    m_pField->StartEditing();
    EXPECT_EQ(Get(), L"^abc|");
    // EDIT_FIRE_ALWAYS announces even an unchanged text. Setting it also ends the editing, and
    // that event comes first.
    m_pField->SetText(L"abc", EDIT_FIRE_ALWAYS);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_EDIT_FINISHED, EVENT_TEXT_CHANGED));
    EXPECT_FALSE(m_pField->m_bEditing);
}

TEST_F(EditDocument, InstructionsShowInAnEmptyFieldThatIsNotBeingTypedIn)
{
    EXPECT_TRUE(m_pField->GetShouldDrawInstructions());
    m_pField->StartEditing();
    Settle();
    EXPECT_FALSE(m_pField->GetShouldDrawInstructions());
    m_pField->m_nReadOnlyMode = EDIT_READ_ONLY;
    EXPECT_TRUE(m_pField->GetShouldDrawInstructions());
    m_pField->SetText(L"text");
    EXPECT_FALSE(m_pField->GetShouldDrawInstructions());
}

// AddressSanitizer is the judge.
TEST_F(EditDocument, OwnerMayDeleteTheControlAtAnyEvent)
{
    // The operations look up m_pField when they run, so each acts on the field made in the
    // innermost loop.
    const std::function<void()> operations[] = {
        [&] { m_pField->InsertString(L"x"); },
        [&] { m_pField->SetText(L"x"); },
        [&] { m_pField->StartEditing(); },
        [&] { m_pField->Undo(); },
        [&] { m_pField->Italic(); },
        [&] { Press(kKeyBackspace); },
        [&] { Press(kKeyEscape); },
        [&] { Press(kKeyEscape, kShift); },
        [&] { Press(kKeyReturn); },
    };
    for (const auto& operation : operations)
    {
        for (const wchar_t* text : {L"^a<b>b</b>|", L"a<b>^b|</b>"})
        {
            for (const size_t fatalEvent : {1, 2, 3})
            {
                // This pointer becomes null once the control is deleted, which the checks below
                // depend on.
                const KXTypedWndPtr<Field> field = m_pField = AddChild<Field>(*m_pPage, kFieldRect);
                m_pField->m_bRich = m_pField->m_bReturnFiresEvent = true;
                Set(L"older");
                Set(text);
                m_pPage->Listen(m_pField, {EVENT_TEXT_CHANGED, EVENT_EDIT_FINISHED, EVENT_RETURN_PRESSED,
                                           EVENT_EDIT_COMMIT, EVENT_EDIT_CANCEL});
                // Events left over from the previous round are dropped, as the reaction counts
                // from the first one.
                m_pPage->TakeEvents();
                m_pPage->m_Reaction = [&] {
                    if (m_pPage->m_Events.size() == fatalEvent)
                        delete field.Get();
                };
                operation();
                m_pPage->m_Reaction = nullptr;
                // Each operation raises at least one event, so the first is bound to delete the
                // field. A second or third may not occur, and then the field survives. No event
                // may follow the fatal one.
                EXPECT_TRUE(fatalEvent > 1 || !field);
                EXPECT_LE(m_pPage->m_Events.size(), fatalEvent);
                delete field.Get();
            }
        }
    }
}

TEST_F(EditDocument, OwnerMayPaintWhileTheTextIsBeingReplaced)
{
    Set(L"^old|");
    m_pPage->Listen(m_pField, {EVENT_EDIT_FINISHED});
    // The event comes in the middle of SetText. Painting at that moment must cope with a selection
    // of three characters while the text is being replaced by an empty one.
    m_pPage->m_Reaction = [&] {
        m_pField->Redraw();
        Settle();
    };
    m_pField->SetText(L"");
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_EDIT_FINISHED));
}

} // namespace
