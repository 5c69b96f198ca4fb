/*
 * Measures and draws text with the real fonts and compares the two, so that the tests need few
 * fixed pixel sizes. Expected values are built from other measurements, such as the width of part
 * of a string or the line height of the default font. Drawing goes through the fixture's Draw,
 * which clears the shared image first and returns the rectangle that the text reports. Further
 * tests cover the font markup, font descriptors and use from several threads.
 */
#include "core/containers/KXPropertyMap.h"
#include "core/services/KXFontDescriptor.h"
#include "tests/support/Host.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>
#include <thread>

using namespace test;

namespace
{

class Text : public testing::Test
{
protected:
    KXSize Measure(const wchar_t* text, int flags = 0, int width = kUnlimitedWidth)
    {
        return m_Fonts.GetTextSize(text, nullptr, flags, width);
    }

    // Returns the area that the text reports.
    KXRect Draw(const wchar_t* text, KXRect rect, int flags = 0)
    {
        // Clears the ink of an earlier call, so FindInk sees this text alone. DrawText then
        // changes the local copy of rect.
        m_pImage->Flush(kWhite, kOpaque);
        m_pImage->DrawText(text, rect, kBlack, nullptr, flags);
        return rect;
    }

    // Members are initialised in this order: the host first, then the manager, which the line
    // height and Measure go through.
    Host m_Host;
    IFontManager& m_Fonts = *GetFontManager();
    const int m_nLine = m_Fonts.GetDefaultFont()->GetLineHeight();
    std::unique_ptr<IKXImage> m_pImage = MakeImage(300, 100);
};

TEST_F(Text, IsMeasuredInWholeLines)
{
    const int width = Measure(L"several little words").cx;
    EXPECT_EQ(Measure(L""), KXSize(0, m_nLine));
    EXPECT_EQ(Measure(L"several little words", 0, width), KXSize(width, m_nLine));
    // One pixel less than needed moves the last word to a second line. The space at the break does
    // not count towards the width, while a space at the end of the text does, as checked further
    // down.
    EXPECT_EQ(Measure(L"several little words", 0, width - 1), KXSize(Measure(L"several little").cx, 2 * m_nLine));
    EXPECT_EQ(Measure(L"several little words", TEXT_SINGLE_LINE, width - 1), KXSize(width, m_nLine));
    // On a single line a line break takes as much room as a space.
    EXPECT_EQ(Measure(L"several\nlittle words", TEXT_SINGLE_LINE), KXSize(width, m_nLine));
    // The pair \r\n is one break, so there are three lines and the middle one is empty.
    EXPECT_EQ(Measure(L"a\r\n\nb").cy, 3 * m_nLine);
    EXPECT_EQ(Measure(L"a ").cx, Measure(L"a").cx + Measure(L" ").cx);

    // Half of a surrogate pair and a negative value are no characters. Each is measured as one
    // replacement character.
    const wchar_t notUnicode[] = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(-5), 0};
    EXPECT_EQ(Measure(notUnicode), Measure(L"\uFFFD\uFFFD"));
}

TEST_F(Text, ReportsWhereItWasDrawn)
{
    const KXRect box(10, 10, 210, 90);
    const KXSize size = Measure(L"Label");
    const std::pair<int, KXRect> cases[] = {
        {TEXT_LEFT, {box.TopLeft(), size}},
        {TEXT_CENTER | TEXT_VCENTER, box.Centered(size)},
        {TEXT_RIGHT | TEXT_BOTTOM, {box.BottomRight() - KXPoint(size.cx, size.cy), size}},
    };
    for (const auto& [flags, expected] : cases)
    {
        EXPECT_EQ(Draw(L"Label", box, flags), expected);
        EXPECT_FALSE(FindInk(*m_pImage).IsEmpty());
        // Glyphs may reach one pixel past their measured width to either side, but not above or
        // below the line.
        EXPECT_TRUE(expected.Inflated(1, 0).Contains(FindInk(*m_pImage))) << flags;
    }
    EXPECT_EQ(Draw(L"", box), KXRect(box.TopLeft(), KXSize(0, m_nLine)));
}

TEST_F(Text, ThatDoesNotFitFillsItsRectangleAndNoMore)
{
    // Three pixels higher than a line, so a second line has no room.
    const KXRect row(10, 10, 90, 13 + m_nLine);
    // The plus turns a lone flag into an int, so that all elements of the list have the same type.
    for (const int flags : {+TEXT_VCENTER, TEXT_SINGLE_LINE | TEXT_RIGHT, +TEXT_END_ELLIPSIS})
    {
        EXPECT_EQ(Draw(L"A caption that is much too long", row, flags).Size(), KXSize(row.Width(), m_nLine)) << flags;
        EXPECT_TRUE(row.Contains(FindInk(*m_pImage)));
    }

    Draw(L"HHHHHHHHHHHHHHHHHHHHHHHH", row, TEXT_END_ELLIPSIS);
    const KXRect letters = FindInk(*m_pImage);
    // Wipes everything but the last 4 columns of ink. What is left there must be less than half as
    // high as an H, which a cut letter would not be.
    m_pImage->Fill({0, 0, letters.right - 4, 100}, kWhite);
    EXPECT_LT(FindInk(*m_pImage).Height(), letters.Height() / 2) << "it ends in dots";
}

TEST_F(Text, OnlyTheExactFontTagIsMarkup)
{
    const int plain = Measure(L"abc").cx;
    // Well-formed tags take no room, so each of these is as wide as plain abc.
    for (const wchar_t* marked : {L"a<font color=\"#ff\">b</font>c", L"<font bgcolor=\"#FF112233\" color=\"#0\">abc",
                                  L"<font size=\"100%\">a<font color=\"#123456\">b</font></font>c"})
        EXPECT_EQ(Measure(marked).cx, plain) << KXString(marked);
    // A tag with a wrong name, attribute or value is shown as text, and so are a closing tag
    // without an opening one and an entity. That makes each clearly wider than abc.
    for (const wchar_t* literal : {L"<b>abc", L"abc</font>", L"<font>abc", L"<font color=\"red\">abc", L"abc<font",
                                   L"<font size=\"0%\">abc", L"<font color=\"#123456789\">abc", L"&lt;abc"})
        EXPECT_GT(Measure(literal).cx, plain + Measure(L"<<").cx) << KXString(literal);
    EXPECT_GT(Measure(L"<font size=\"175%\">abc</font>").cy, m_nLine * 3 / 2);

    // Short colour values fill from the low end, so #ff is blue. The full block shows the text
    // colour, and the space after it shows the red background, which ends where the measured run
    // ends.
    Draw(L"ab<font color=\"#ff\" bgcolor=\"#ff0000\">\u2588 </font>c", m_pImage->GetRect());
    const int start = Measure(L"ab").cx;
    EXPECT_NEAR(FindColor(*m_pImage, kBlue).left, start, 1);
    EXPECT_EQ(FindColor(*m_pImage, kRed).right, start + Measure(L"\u2588 ").cx);
}

TEST_F(Text, AFontDrawsFromTheOriginWhateverTheTopByteOfTheColour)
{
    m_pImage->SetOrigin({100, 40});
    // The rectangle counts from the origin, hence the move by 100 and 40 when looking for the
    // block on the image.
    const KXRect rect(KXPoint(), Measure(L"\u2588"));
    m_Fonts.GetDefaultFont()->DrawText(m_pImage.get(), L"\u2588", rect, kRed | 0x10000000);
    EXPECT_TRUE(FindColor(*m_pImage, kRed).Contains(rect.Moved(100, 40).CenterPoint()));

    // These letters have nothing below the baseline, so any ink further down is the underline.
    Draw(L"a a", {0, 0, 100, 50});
    const KXRect letters = FindInk(*m_pImage);
    Draw(L"a a", {0, 0, 100, 50}, TEXT_UNDERLINE);
    EXPECT_GT(FindInk(*m_pImage).bottom, letters.bottom);
}

TEST_F(Text, FontsAreDescribedSavedAndMadeAgain)
{
    IKXFont* font = m_Fonts.GetFont(150, kFontPercentBold, /*italic=*/true);
    KXFontDescriptor description;
    ASSERT_TRUE(font->GetDescriptor(description));
    EXPECT_EQ(description.m_nHeight, 18);
    EXPECT_EQ(description.m_nWeight, kFontWeightBold);

    KXPropertyMap properties;
    description.Serialize(/*load=*/false, properties);
    KXFontDescriptor loaded;
    loaded.Serialize(/*load=*/true, properties);
    font->Release();
    // The descriptor read back leads to the very same font object, even after Release, so the
    // manager keeps its fonts and finds them by description.
    EXPECT_EQ(m_Fonts.CreateFont(loaded), font);

    loaded.m_nIntraLineTrim = 3;
    // The trim comes off every line, the last one included.
    EXPECT_EQ(m_Fonts.GetTextSize(L"a\nb", m_Fonts.CreateFont(loaded)).cy, 2 * (font->GetLineHeight() - 3));
    loaded.m_nHeight = -13;
    loaded.ScaleHeight(150);
    // -13 * 1.5 is -19.5, which rounds away from zero and keeps its sign.
    EXPECT_EQ(loaded.m_nHeight, -20);
}

TEST_F(Text, MayBeMeasuredAndDrawnOnSeveralThreads)
{
    // The size is passed by pointer because std::jthread copies its arguments.
    const auto work = [this](int percent, KXSize* size) {
        const auto image = MakeImage(200, 50);
        IKXFont* font = m_Fonts.GetFont(percent, kFontPercentNormal, /*italic=*/false);
        for (int round = 0; round < 20; ++round)
        {
            KXRect rect = image->GetRect();
            image->DrawText(L"Threads", rect, kBlack, font);
            *size = m_Fonts.GetTextSize(L"Threads", font, 0, 200 + round);
        }
    };
    KXSize sizes[3];
    {
        // Two threads share a font and the third uses another. The block ends by joining all
        // three, so the sizes are complete before they are read.
        const std::jthread first(work, 100, &sizes[0]), second(work, 100, &sizes[1]), third(work, 200, &sizes[2]);
    }
    EXPECT_EQ(sizes[0], Measure(L"Threads"));
    EXPECT_EQ(sizes[1], sizes[0]);
    EXPECT_GT(sizes[2].cx, sizes[0].cx);
}

} // namespace
