/*
 * Draws the items of the skin into small images and compares the pixels, to show that states can
 * be told apart, that backgrounds are opaque and that glyphs are centred. It also looks up
 * colours, values and icons by name to see what comes back when a name is not defined. The fixture
 * creates its Host before it binds the skin reference, and that order has to stay.
 */
#include "core/services/IKXSkinning.h"
#include "tests/support/Host.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>
#include <set>

using namespace test;

namespace
{

class Skin : public testing::Test
{
protected:
    Host m_Host;
    IKXSkinning& m_Skin = *GetKXSkinning();
};

std::vector<uint32_t> GetPixels(const IKXImage& image)
{
    std::vector<uint32_t> pixels;
    // The predicate notes each pixel and answers false, so nothing ever matches and FindPixels
    // serves only as a walk over the image.
    FindPixels(image, [&](uint32_t pixel) { return pixels.push_back(pixel), false; });
    return pixels;
}

TEST_F(Skin, EveryStateOfAControlLooksDifferent)
{
    const struct
    {
        const wchar_t* section;
        const wchar_t* name;
        // The number of different pictures expected, which is not compared with GetStateCount
        // itself. The mixed case in the names below is part of the check, as lookup has to ignore
        // it.
        size_t states;
    } items[] = {{L"Frame", L"Button", 4},
                 {L"frame", L"Checkbox", 8},
                 {L"Frame", L"RadioButton", 8},
                 {L"Frame", L"ComboBox", 4},
                 {L"Frame::ComboBox", L"Background", 4},
                 {L"Frame::Edit", L"Background", 4},
                 {L"Scrollbar", L"VerticalHandle", 4},
                 {L"Scrollbar", L"HorizontalHandle", 4},
                 {L"Menu", L"Item", 2},
                 {L"List", L"Selection", 5},
                 {L"List", L"HeaderBar", 3},
                 {L"List", L"HeaderBarArrow", 2},
                 {L"Tree", L"Selection", 5},
                 {L"Tree", L"ExpandButton", 2},
                 {L"Playerbar", L"SearchClearButton", 4}};
    for (const auto& [section, name, states] : items)
    {
        SCOPED_TRACE(KXString(name));
        IKXSkinItem* item = m_Skin.GetItem(section, name);
        ASSERT_TRUE(item && item->IsValid());
        // States that draw the same pixels fall together in the set, so a missing or repeated look
        // makes it too small.
        std::set<std::vector<uint32_t>> looks;
        for (int state = 0; state < item->GetStateCount(); ++state)
        {
            const auto image = MakeImage(40, 24);
            EXPECT_TRUE(item->Draw(image.get(), image->GetRect(), state));
            looks.insert(GetPixels(*image));
        }
        EXPECT_EQ(looks.size(), states);
    }
}

// These are drawn on cleared pixels, so a gap in them would show black.
TEST_F(Skin, BackgroundsLeaveNoPixelUncovered)
{
    const std::pair<const wchar_t*, const wchar_t*> items[] = {{L"Frame", L"DialogBack"},
                                                               {L"Menu", L"Back"},
                                                               {L"Scrollbar", L"VerticalBackground"},
                                                               {L"Scrollbar", L"HorizontalBackground"},
                                                               {L"Scrollbar", L"Stump"}};
    for (const auto& [section, name] : items)
    {
        IKXSkinItem* item = m_Skin.GetItem(section, name);
        // Long, flat and odd in both directions, so the stretched parts do not come out even. It
        // starts with alpha 0, so a pixel that is left out or only partly covered fails the alpha
        // check below.
        const auto image = MakeImage(301, 7, kBlack, kTransparent);
        item->Draw(image.get(), image->GetRect());
        EXPECT_FALSE(item->GetHasTransparency());
        EXPECT_EQ(FindPixels(*image, [](uint32_t pixel) { return pixel >> 24 != kOpaque; }), KXRect());
    }
}

TEST_F(Skin, AGlyphIsCentredAndFadesWithItsImage)
{
    IKXSkinItem* box = m_Skin.GetItem(L"Frame", L"CheckBox");
    const auto image = MakeImage(60, 60);
    // State 1 is drawn at the item's own size in the middle of the larger area, not stretched. Its
    // ink stops one pixel short of that size on each side.
    box->Draw(image.get(), image->GetRect(), 1);
    EXPECT_EQ(FindInk(*image), image->GetRect().Centered(box->GetSize()).Deflated(1, 1));

    const auto faded = MakeImage(60, 60);
    // Set only after the first picture is drawn, as it changes the image that the item draws from.
    // Alpha 128 over white comes to about the mean of the colour and 255, with 1 allowed for
    // rounding.
    box->GetImage()->SetAlpha(128);
    box->Draw(faded.get(), faded->GetRect(), 1);
    EXPECT_NEAR(GetGreen(faded->GetPixel(25, 25)), (GetGreen(image->GetPixel(25, 25)) + 255) / 2, 1);
}

TEST_F(Skin, ValuesFallBack)
{
    const uint32_t text = GetKXColor(VQ_COLOR_STATIC_TEXT);
    // With kDefaultColor as fallback an undefined text colour becomes the one for static text. Any
    // other fallback is returned as given, as the next check shows, and a defined colour wins over
    // it.
    EXPECT_EQ(m_Skin.GetColor(L"Frame::Checkbox", L"TextColor", kDefaultColor), text);
    EXPECT_EQ(m_Skin.GetColor(L"Frame::Button", L"OverTextColor", kRed), kRed);
    EXPECT_NE(m_Skin.GetColor(L"Frame::Button", L"DisabledTextColor", text), text);
    EXPECT_EQ(m_Skin.GetValue(L"Frame", L"Unknown", 7), 7);
    // A null section is answered with null.
    EXPECT_EQ(m_Skin.GetItem(nullptr, L"Button"), nullptr);
}

TEST_F(Skin, SmallIconsAreFoundByName)
{
    IKXSmallIconHelper& icons = *GetKXSmallIconHelper();
    std::set<std::vector<uint32_t>> looks;
    for (const wchar_t* name : {L"Unchecked", L"Checked", L"GrayedCheck", L"Unknown"})
    {
        const auto image = MakeImage(16, 16);
        // The index goes to Draw unchecked, so an unknown name has to give one that Draw accepts,
        // and its picture has to differ from the three known ones.
        icons.Draw(icons.GetIndex(name), image.get(), image->GetRect());
        looks.insert(GetPixels(*image));
    }
    EXPECT_EQ(looks.size(), 4u);
    EXPECT_EQ(icons.GetImage()->GetHeight(), 16);
}

} // namespace
