/*
 * Checks the markup layer under the edit control: reading and writing single tags, turning
 * marked-up text into display text, cutting out ranges, and the bounded undo history. The tag
 * stack keeps the tags left open by a parse, so the tests start each parse with a new stack and
 * look at what remains in it afterwards. Offsets count characters of the stored text, while the
 * index map leads from these to characters as displayed.
 */
#include "ui/edit/document/CHistoryArray.h"
#include "ui/edit/document/KXEditCtrlElement.h"
#include "ui/edit/document/KXEditCtrlTagStack.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

KXString GetOpenTags(const KXEditCtrlTagStack& stack)
{
    KXString tags;
    for (const KXEditCtrlTag* tag : stack.m_aryOpenTags)
        tags += tag->SaveHeader();
    return tags;
}

TEST(EditMarkup, TagsAreReadAndWrittenBack)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* header;
        const wchar_t* rest;
    } cases[] = {
        {L"<b>x", L"<b>", L"x"},
        {LR"(<font size="75%" color="FF0000">)", LR"(<font size="75%" color="FF0000">)", L""},
        {L"<a  href=x title=y>z", LR"(<a href="x" title="y">)", L"z"},
        {LR"(<a title="two words"href="a=b">)", LR"(<a title="two words" href="a=b">)", L""},
        {L"<br />", L"<br>", L""},
        {LR"(<a title="a>b">)", LR"(<a title="a">)", LR"(b">)"},
        {LR"(<f hidden name="n" bare>)", LR"(<f hidden name="n">)", L""},
        {LR"(<a href="cut)", LR"(<a href="cut">)", L""},
        {L"<a href=", LR"(<a href="">)", L""},
        {L"<>x", L"", L"x"},
    };
    for (const auto& [text, header, rest] : cases)
    {
        KXEditCtrlTag tag;
        int index = 0;
        // Load moves index past the tag, so text + index is what remains to be read. A tag ends at
        // the first ">", even within quotes: title="a>b" gives the value "a" and leaves b">
        // behind. Attributes without a value are dropped, and a tag cut off by the end of the text
        // still loads.
        ASSERT_TRUE(tag.Load(text, index));
        EXPECT_EQ(tag.SaveHeader(), header);
        EXPECT_STREQ(text + index, rest);
    }

    KXEditCtrlTag tag;
    int index = 0;
    const wchar_t* text = L"x<Font size=1 SIZE=2>";
    // A failed Load leaves index at 0, so the increment below lands on the "<" at 1.
    EXPECT_FALSE(tag.Load(text, index));
    EXPECT_EQ(tag.SaveFooter(), L"");
    ASSERT_TRUE(tag.Load(text, ++index));
    EXPECT_EQ(tag.m_nPosition, 1);
    // Names are compared without case and the last duplicate wins, yet the footer keeps the name
    // as it was spelled.
    EXPECT_EQ(tag.GetAttribute(L"Size"), L"2");
    EXPECT_EQ(tag.GetAttribute(L"color"), L"");
    EXPECT_EQ(tag.SaveFooter(), L"</Font>");
}

TEST(EditMarkup, DisplayTextAndOpenTags)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* display;
        const wchar_t* open;
    } cases[] = {
        {L"&QUOT;&amp;&Lt;&gt;", L"\"&<>", L""},
        {L"&nbsp;&ampx&", L"&nbsp;&ampx&", L""},
        {L"a\r\nb", L"ab", L""},
        {L"a<br />b<br>cde<BR/>fgh<br clear=all>i", L"a\nb\ncde\nfgh\ni", L""},
        // Any tag whose name begins with those two letters is one.
        {L"<bread>x<Brx y=1>z", L"\nx\nz", L""},
        {L"<b><i></B>x", L"x", L"<i>"},
        {L"<font size=1><font size=2></font></i>", L"", LR"(<font size="1">)"},
        {L"x<br", L"x", L""},
        {L"<b>x</b", L"x", L"<b>"},
    };
    for (const auto& [text, display, open] : cases)
    {
        KXEditCtrlTagStack stack(nullptr);
        EXPECT_EQ(stack.GetDisplayFromInternalString(text), display);
        EXPECT_EQ(GetOpenTags(stack), open);
        EXPECT_EQ(KXEditCtrlTagStack(nullptr).ParseToCharacter(text, INT_MAX), KXString::GetLength(text));
    }
}

TEST(EditMarkup, IndexMapLeadsFromElementsToDisplayCharacters)
{
    KXEditCtrlTagStack::IndexMap map;
    KXEditCtrlTagStack(nullptr).GetDisplayFromInternalString(L"<b>x</b><br />&amp;y", &map);
    std::map<int, int> entries;
    for (const auto [offset, character] : map)
        entries[offset] = character;
    // The tags <b> and </b> display nothing and get no entry. The x at 3 is character 0, the line
    // break at 8 is 1, &amp; at 14 is 2, y at 19 is 3, and the end at 20 maps to 4.
    EXPECT_EQ(entries, (std::map<int, int>{{3, 0}, {8, 1}, {14, 2}, {19, 3}, {20, 4}}));
}

TEST(EditMarkup, ParseToCharacterTakesTheElementThatBeginsThere)
{
    for (const auto& [index, open] : {std::pair{-1, L""}, {0, L""}, {1, L"<b>"}, {4, L"<b>"}, {5, L""}})
    {
        KXEditCtrlTagStack stack(nullptr);
        stack.ParseToCharacter(L"x<b>y</b>", index);
        EXPECT_EQ(GetOpenTags(stack), open) << index;
    }
}

TEST(EditMarkup, RangesStandByThemselves)
{
    const auto range = [](const wchar_t* text, int start, int end) {
        // The end is exclusive, but an element that is partly covered is taken whole: 15 to 19
        // starts inside &amp; and ends inside &lt;, and both come back complete.
        return KXEditCtrlTagStack(nullptr).GetRangeWithMatchingTags(text, start, end);
    };
    EXPECT_EQ(range(L"<b>xy</b>z", 4, 5), L"<b>y</b>");
    EXPECT_EQ(range(L"<b>xy</b>z", 0, 9), L"<b>xy</b>");
    EXPECT_EQ(range(L"<b>xy</b>z", 0, 10), L"<b>xy</b>z");
    EXPECT_EQ(range(L"<b>xy</b>z", 10, 12), L"");
    EXPECT_EQ(range(L"<a href=h><i>&amp;&lt;x", 15, 19), LR"(<a href="h"><i>&amp;&lt;</i></a>)");
    EXPECT_EQ(range(L"<b>x<br ", 3, 99), L"<b>x</b>");
}

TEST(EditHistory, KeepsTheNewestStatesAndDropsWhatWasUndone)
{
    CHistoryArray<int> history(3);
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_EQ(history.Redo(), nullptr);
    for (const int state : {1, 2, 3})
        history.Add(new int(state));
    EXPECT_FALSE(history.GetTrimmed());
    history.Add(new int(4));
    EXPECT_TRUE(history.GetTrimmed());
    // Undo returns the state it arrives at. With room for three, adding 4 pushed out 1, so 3 and 2
    // are the last that can be reached.
    EXPECT_EQ(*history.Undo(), 3);
    EXPECT_EQ(*history.Undo(), 2);
    EXPECT_EQ(history.Undo(), nullptr);

    history.SetLocked(true);
    history.Add(new int(5));
    history.SetLocked(false);
    // The 5 added under the lock was not recorded, and it did not drop the states that could be
    // redone either.
    EXPECT_EQ(*history.Redo(), 3);
    history.Add(new int(6));
    EXPECT_EQ(history.Redo(), nullptr);
    EXPECT_EQ(history.GetCount(), 3);
    EXPECT_EQ(*history.Undo(), 3);
}

} // namespace
