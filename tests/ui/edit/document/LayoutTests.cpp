/*
 * Checks how text is laid out as pieces on lines, and that caret, clicks, scrolling and painting
 * agree with that layout. The helpers turn stored offsets into pieces, points and boxes, which the
 * tests compare with positions or with the colours found in a painted image. Setting text lays it
 * out, but a flag or a size cache changed afterwards takes effect only with another layout.
 * GetPoint includes the scroll offset, whereas GetBox does not, so GetBox fits only an unscrolled
 * field.
 */
#include "tests/ui/edit/document/DocumentTest.h"

#include "tests/support/Pictures.h"
#include "ui/window/CGDIBuffer.h"

namespace
{

using namespace test;
using Piece = KXEditCtrlTextDrawPiece;

// The samples bring together wrapped words, empty lines, a word too long for a line, a tab and a
// trailing line feed.
constexpr const wchar_t* kParagraphs = L"Will it wrap, will it not: a line that is far too long for its field.\n\n"
                                       L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWiiii\tend\n";
constexpr const wchar_t* kMarkup = LR"(<b>Bold &amp; <i>slanted</i></b> and <font size="150%" color="008000">large)"
                                   LR"(</font> words that wrap<br /><br /><u>under</u> <a href="x">a link</a>.)";

class EditLayout : public DocumentTest
{
protected:
    const KXEditCtrlTextDrawer& GetDrawer() const { return m_pField->m_Drawer; }
    // The offset counts stored characters of the first token, tags included, and must have a
    // piece, since the result is dereferenced.
    const Piece& GetPiece(int offset) const { return *GetDrawer().FindDrawPiece(0, offset); }

    // With "/" between the lines and "#" for a marker. `flag` keeps only the pieces that have it.
    KXString GetShown(int flag = 0) const
    {
        KXString shown;
        int line = 0;
        for (const Piece* piece : GetDrawer().GetDrawPieces())
        {
            // One slash is added per line passed, so a line without pieces would still show. With
            // a flag the lines are left out, as pieces are skipped.
            for (; !flag && line < piece->m_nLine; line++)
                shown += L'/';
            if (!flag || (piece->m_nFlags & flag))
                shown += piece->m_cCharacter ? piece->m_cCharacter : L'#';
        }
        return shown;
    }

    KXPoint GetPoint(const KXEditCtrlPosition& position) const
    {
        int line = 0;
        // This x is not scrolled, so the offset is taken off below, while the line rectangle
        // already includes it.
        const int x = position.GetPositionX(line);
        return {x - m_pField->m_nScrollX, GetDrawer().GetLineRectangle(line, /*scrolled=*/true).CenterPoint().y};
    }

    // The height comes from the line of the first piece, so both pieces must be on one line.
    KXRect GetBox(int first, int last) const
    {
        const KXRect line = GetDrawer().GetLineRectangle(GetPiece(first).m_nLine, /*scrolled=*/false);
        return {GetPiece(first).m_nX, line.top, GetPiece(last).GetRight(), line.bottom};
    }

    // Every place that the caret can reach is shown, and a click there leads back to it.
    void CheckRoundTrip()
    {
        KXEditCtrlPosition position = At(0);
        // The markup begins with a tag, so offsets 0 and 3 lie at the same x and a click can lead
        // to only one of them. This step passes the tag.
        if (m_pField->m_bRich)
            position.MoveCharacter(1);
        // At the end of the text a step no longer changes the offset, and that ends the loop.
        for (int previous = -1; position.m_nOffset != previous; position.MoveCharacter(1))
        {
            previous = position.m_nOffset;
            // Moving the selection may scroll the field, so the point is computed only afterwards.
            Select(position, position);
            const KXPoint point = GetPoint(position);
            // The extra pixel admits a caret that stands exactly on the right edge.
            ASSERT_TRUE(m_pField->m_rcText.Inflated(1, 0).Contains(point)) << Get();
            m_pField->PositionCaret();
            ASSERT_TRUE(m_pField->m_rcCaret.Contains(point)) << Get();

            KXEditCtrlPosition clicked(m_pField);
            clicked.SetFromPoint(point, /*addScroll=*/true, /*snap=*/true, /*anyPiece=*/false);
            ASSERT_EQ(clicked.m_nOffset, position.m_nOffset) << Get();
        }
    }

    // The default mouse position lies outside the field, so no link is hovered. The returned image
    // is held by m_Buffer, and the next call draws a new one there.
    const IKXImage& Paint(KXPoint mouse = {-1, -1})
    {
        m_pField->m_nTextColor = m_pField->m_nSelectedTextColor = kBlack;
        m_pField->m_nHoveredLinkColor = m_pField->m_nSelectionBackColor = kBlue;
        m_Buffer.CreateBuffer(kFieldRect);
        m_Buffer.Flush(kWhite, kOpaque);
        m_pField->m_Drawer.Draw(&m_Buffer, mouse);
        return *m_Buffer.GetImage();
    }

    CGDIBuffer m_Buffer;
};

TEST_F(EditLayout, ClickCaretAndXRoundTrip)
{
    for (const bool rightToLeft : {false, true})
    {
        for (const bool multiLine : {false, true})
        {
            for (const bool rich : {false, true})
            {
                SCOPED_TRACE(testing::Message() << rightToLeft << multiLine << rich);
                m_pField->m_bRightToLeft = rightToLeft;
                m_pField->m_bMultiLine = multiLine;
                m_pField->m_bRich = rich;
                KXString text = rich ? kMarkup : kParagraphs;
                m_pField->SetText({});
                // Set stores a string as it is, so the sample is first brought into the form that
                // the current flags call for. Break tags have to go from a single line, because
                // they would still start new lines there.
                m_pField->MakeInsertStringValid(text, EDIT_DATA_BALANCED);
                if (!multiLine)
                    text.Replace(L"<br />", L" ");
                Set(text);
                CheckRoundTrip();
            }
        }
    }
}

TEST_F(EditLayout, RichTextBecomesPieces)
{
    m_pField->m_bRich = m_pField->m_bFieldLabels = true;
    Set(L"<li>one</li>x<f hidden=1>no</f>y");
    // The list item gets a bullet and a line break from its tags, and the hidden field leaves no
    // piece at all.
    EXPECT_EQ(GetShown(), L"   *one\n/xy#");
    EXPECT_EQ(GetPiece(7).m_cCharacter, L'\n');
    // Offsets still count tags and hidden text, which puts y at 31 although it is shown right
    // behind x. The marker at the end of the text, at 32, has no width.
    EXPECT_EQ(GetPiece(31).m_cCharacter, L'y');
    EXPECT_EQ(GetPiece(32).m_nWidth, 0);

    Set(L"<a>l</a>m<f name=webSITE type=URL>w</f>n");
    // The field gets a marker and a label with its type behind its content. Label pieces have no
    // text of their own, so they carry the offset of the field's opening tag, here 9.
    EXPECT_EQ(GetShown(), L"lmw#   url n#");
    EXPECT_EQ(GetShown(Piece::PIECE_LINK), L"lurl");
    EXPECT_EQ(GetShown(Piece::PIECE_WEBSITE), L"w#   url ");
    const Piece& label = *GetDrawer().GetDrawPiece(8);
    EXPECT_EQ(label.m_nTagPosition, 9);
    // A click on the label puts the caret at the end of the field's content, before the closing
    // tag.
    m_pField->m_Selection.SetPosition({label.m_nX, GetPoint(At(0)).y}, /*addScroll=*/true, EDIT_BOTH,
                                      /*anyPiece=*/true);
    EXPECT_EQ(Get(), L"<a>l</a>m<f name=webSITE type=URL>w|</f>n");

    // The closing tags cross each other on purpose: each ends only its own element. The inner font
    // changes the size and inherits the colour, and once it is closed c is back at 150.
    Set(L"<font size=150 color=ff0000><u>a<font size=75><b><i>b</font></b></i></u>c</font>d");
    const auto check = [&](int piece, int size, int weight, bool italic, uint32_t color, bool underline) {
        const KXEditCtrlTextDrawFormat& format = *GetDrawer().GetDrawPiece(piece)->m_pFormat;
        EXPECT_EQ(format.m_font.Get(), GetFontManager()->GetFont(size, weight, italic)) << piece;
        EXPECT_EQ(format.m_nColor, color) << piece;
        EXPECT_EQ(format.m_bUnderline, underline) << piece;
    };
    check(0, 150, 100, false, kRed, true);
    check(1, 75, 175, true, kRed, true);
    check(2, 150, 100, false, kRed, false);
    check(3, 100, 100, false, kDefaultColor, false);
    // A line is as high as its tallest piece, here the a of size 150.
    EXPECT_EQ(GetDrawer().GetLineRectangle(0, /*scrolled=*/false).Height(), GetDrawer().GetDrawPiece(0)->m_nHeight);
}

TEST_F(EditLayout, PiecesMeasureAsTheyAreShown)
{
    m_pField->m_bRich = true;
    Set(L"a\t<b>b</b>");
    EXPECT_EQ(GetPiece(1).m_nWidth, MeasureText(L"    ").cx);
    EXPECT_EQ(GetPiece(10).m_nWidth, 0);

    m_pField->m_bPassword = true;
    // The sizes cached so far belong to the characters themselves. Without emptying the cache, the
    // layout would reuse them for the asterisks.
    m_pField->m_mapCharacterSizes.RemoveAll();
    m_pField->Layout();
    for (const Piece* piece : GetDrawer().GetDrawPieces())
        EXPECT_EQ(piece->m_nWidth, MeasureText(L"*", piece->m_pFormat->m_font.Get()).cx) << piece->m_nIndex;
}

TEST_F(EditLayout, LinesFillWordByWord)
{
    // Every character of a password is as wide as every other.
    m_pField->m_bMultiLine = m_pField->m_bPassword = true;
    m_pField->m_mapCharacterSizes.RemoveAll();
    const int width = MeasureText(L"*").cx;
    for (const bool rightToLeft : {false, true})
    {
        m_pField->m_bRightToLeft = rightToLeft;
        Set(L"ab cd efg hijklmnopqrstuv w\n\nx");
        // The line holds seven characters. "ab cd " takes six, so "efg" moves down as a whole,
        // while the word of fifteen letters is longer than a line and is cut into 7, 7 and 1.
        m_pField->m_Drawer.Layout({10, 20, 10 + 7 * width, 50});
        EXPECT_EQ(GetShown(), L"ab cd /efg /hijklmn/opqrstu/v w\n/\n/x");
        // Offset 7 is the f, second on its line: one width from the left edge, or from right to
        // left the sixth of the seven places.
        EXPECT_EQ(GetPiece(7).m_nX, 10 + (rightToLeft ? 5 : 1) * width);
        EXPECT_EQ(GetDrawer().GetLineCount(), 8);
        EXPECT_EQ(GetDrawer().GetLineRectangle(7, /*scrolled=*/false).top, 20 + 7 * m_pField->GetMainFontHeight());

        // A click on the far half of a character goes behind it, except at the end of a wrapped line.
        for (const auto& [offset, clicked] : {std::pair{1, 2}, {5, 5}})
        {
            const Piece& piece = GetPiece(offset);
            // From right to left the far half is the left one.
            const int x = rightToLeft ? piece.m_nX : piece.GetRight() - 1;
            KXEditCtrlPosition position(m_pField);
            position.SetFromPoint({x, GetDrawer().GetLineRectangle(0, /*scrolled=*/false).CenterPoint().y},
                                  /*addScroll=*/false, /*snap=*/true, /*anyPiece=*/false);
            EXPECT_EQ(position.m_nOffset, clicked) << offset;
        }
    }
}

TEST_F(EditLayout, SingleLineIsCentred)
{
    m_pField->m_bCenterText = true;
    for (const bool rightToLeft : {false, true})
    {
        m_pField->m_bRightToLeft = rightToLeft;
        Set(L"middle");
        const KXPoint center = m_pField->m_rcText.CenterPoint();
        // The mean of both ends is the middle in either direction, whichever end lies on the left.
        // One pixel is allowed for rounding.
        EXPECT_NEAR((GetPoint(At(0)).x + GetPoint(At(6)).x) / 2, center.x, 1);
        EXPECT_NEAR(GetPoint(At(0)).y, center.y, 1);
    }
}

TEST_F(EditLayout, LinesBreakAtLineFeedsAndPaintingTakesTheLinesItMeets)
{
    // A stored line feed breaks the line even though the field is not set to multiple lines.
    Set(L"a\nb");
    EXPECT_EQ(GetShown(), L"a\n/b");
    int first = -1;
    int last = -1;
    const KXRect below = GetDrawer().GetLineRectangle(1, /*scrolled=*/false).Moved(0, 100);
    // A rectangle that meets no line yields the whole range of pieces, not an empty one. One that
    // covers the second line yields just the b, piece 2.
    GetDrawer().GetDrawPiecesThatVerticallyContainRectangle(first, last, below);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    GetDrawer().GetDrawPiecesThatVerticallyContainRectangle(first, last,
                                                            GetDrawer().GetLineRectangle(1, /*scrolled=*/false));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
}

TEST_F(EditLayout, TokensFollowEachOther)
{
    SetTokens({L"ab", L"cd", L"", L"ef"});
    // Each token's layout ends on the last piece that the text has so far.
    EXPECT_EQ(GetShown(Piece::PIECE_LAST), L"bdf");
    // The end of a token and the start of the next share one point. The empty token has no width,
    // so its place is also the start of "ef".
    EXPECT_EQ(GetPoint(At(2)), GetPoint(At(0, 1)));
    EXPECT_EQ(GetPoint(At(2, 1)), GetPoint(At(0, 2)));
    EXPECT_EQ(GetPoint(At(0, 2)), GetPoint(At(0, 3)));
    EXPECT_EQ(GetPoint(At(2, 3)).x, GetDrawer().GetDrawPieces().GetLast()->GetRight());
    EXPECT_EQ(m_pField->GetTokenFromPoint(GetPoint(At(1, 1)), /*addScroll=*/true, /*snap=*/true),
              m_pField->GetTokenAt(1));

    Select(At(1, 3), At(1));
    EXPECT_EQ(m_pField->GetText(/*selectedOnly=*/true), L"bcde");
    int x1 = 0, x2 = 0, line1 = 0, line2 = 0;
    ASSERT_TRUE(m_pField->m_Selection.GetRangePositionX(x1, x2, line1, line2));
    EXPECT_EQ(x1, GetPoint(At(1)).x);
    EXPECT_EQ(x2, GetPoint(At(1, 3)).x);
}

TEST_F(EditLayout, TheCaretIsScrolledIntoViewAndNoFurther)
{
    Set(L"a long text that runs well past the right edge of its narrow field|");
    const KXRect& view = m_pField->m_rcText;
    // Being a reference, this follows the caret through the key presses below.
    const KXEditCtrlPosition& caret = m_pField->m_Selection.m_Caret;
    EXPECT_EQ(GetPoint(caret).x, view.right);
    const int largest = m_pField->m_nScrollX;
    EXPECT_GT(largest, 0);

    Press(kKeyLeft);
    // The caret is still in view after one step to the left, so nothing scrolls.
    EXPECT_EQ(m_pField->m_nScrollX, largest);
    // A scroll offset far beyond the text is pulled back to the largest useful one, not merely to
    // where the caret becomes visible.
    m_pField->m_nScrollX = 10 * largest;
    EXPECT_TRUE(m_pField->EnsureVisible(caret));
    EXPECT_EQ(m_pField->m_nScrollX, largest);
    Press(kKeyHome);
    EXPECT_EQ(m_pField->m_nScrollX, 0);
    EXPECT_EQ(GetPoint(caret).x, view.left);
}

TEST_F(EditLayout, KeysStepThroughLines)
{
    m_pField->m_bMultiLine = true;
    Set(L"a|aa\n\naaa\n4\n5\n6\n7\n8\n9\n10\n11");
    const auto step = [&](int key, uint32_t modifiers = 0) {
        EXPECT_TRUE(Press(key, modifiers));
        return m_pField->m_Selection.m_Caret.m_nOffset;
    };
    EXPECT_EQ(step(kKeyUp), 1);
    // The second line is empty, so the caret drops to its only place, offset 4. The next step down
    // starts from that x and reaches 5, not the column that it had at first.
    EXPECT_EQ(step(kKeyDown), 4);
    EXPECT_EQ(step(kKeyDown), 5);
    EXPECT_EQ(step(kKeyEnd), 8);
    EXPECT_EQ(step(kKeyHome), 5);
    // The page ends on the last line, where "11" starts at 24. Shift on the way back leaves the
    // anchor there.
    EXPECT_EQ(step(kKeyPageDown), 24);
    EXPECT_GT(m_pField->m_nScrollY, 0);
    EXPECT_EQ(step(kKeyPageUp, kShift), 5);
    EXPECT_EQ(m_pField->m_Selection.m_Anchor.m_nOffset, 24);

    Select(At(4), At(4));
    // The scroll offset now points into the middle of a line. Up must still go by the lines of the
    // text and get from 4 to 0.
    m_pField->m_nScrollY = GetDrawer().GetLineRectangle(0, /*scrolled=*/false).CenterPoint().y;
    EXPECT_EQ(step(kKeyUp), 0);
    EXPECT_EQ(step(kKeyEnd, kCommand), 26);
}

TEST_F(EditLayout, SelectionAndHoveredLinkArePainted)
{
    m_pField->m_bRich = true;
    Set(L"a^ll|b <a>HHH</a> c");
    EXPECT_EQ(FindColor(Paint(), kBlue), GetBox(1, 2));
    // Once editing is finished the selection is no longer painted, so any blue found below comes
    // from the link.
    m_pField->FinishEditing(/*update=*/true);
    // Smoothed edges blend blue with white, so an exact colour would miss them. Black, white and
    // grey have equal blue and green and never count.
    const auto isBluish = [](uint32_t pixel) { return static_cast<int>(pixel & 0xFF) > GetGreen(pixel) + 128; };
    EXPECT_EQ(FindPixels(Paint(GetBox(0, 0).CenterPoint()), isBluish), KXRect());

    const KXRect hot = FindPixels(Paint(GetBox(9, 9).CenterPoint()), isBluish);
    EXPECT_TRUE(GetBox(8, 10).Contains(hot));
    // The mouse is over the middle letter, but the first and the last must be coloured too: the
    // link reacts as a whole.
    EXPECT_TRUE(hot.Intersects(GetBox(8, 8)) && hot.Intersects(GetBox(10, 10)));
}

TEST_F(EditLayout, MisspeltWordsAreUnderlinedAndCheckedOnce)
{
    struct Checker : ISpellChecker
    {
        int CheckWord(const wchar_t* word, wchar_t**, int, int) override
        {
            words.Add(word);
            // Zero stands for a misspelt word. Every call is recorded, so a repeated check would
            // show up in the list.
            return words.GetLast() != L"wrnog";
        }
        KXStringArray words;
    };
    auto* checker = new Checker;
    m_pField->m_pSpellChecker.Assign(checker);
    Set(L"right wrnog 12");

    Paint();
    // This is the second painting, and still each word was asked for once. The number was not
    // passed on at all.
    const KXRect dots = FindColor(Paint(), kRed);
    EXPECT_EQ(checker->words.GetList(L','), L"right,wrnog");
    EXPECT_EQ(GetShown(Piece::PIECE_MISSPELT), L"wrnog");
    EXPECT_TRUE(GetBox(6, 10).Contains(dots));
    EXPECT_EQ(dots.top, GetBox(6, 10).bottom - 1);
    // The line is dotted, so its ends may fall up to two pixels short of the word.
    EXPECT_GE(dots.Width(), GetBox(6, 10).Width() - 2);
}

} // namespace
