/*
 * Checks rectangle arithmetic and then drawing, by painting small images and comparing single
 * pixels or the bounding box of a colour with values worked out by hand. Most drawing tests start
 * from a fresh image and ask FindInk or FindColor where paint has landed, so a pixel too many or
 * too few changes the box. Rectangles leave out their right and bottom edges throughout. The Image
 * fixture holds a Host for the length of each drawing test, while the rectangle tests do without
 * one.
 */
#include "tests/support/Host.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

using namespace test;

namespace
{

class Image : public testing::Test
{
    Host m_Host;
};

TEST(Rectangles, FitAndCropToAnAspectRatio)
{
    const struct
    {
        KXSize content;
        int position;
        bool enlarge;
        // In the first case 200 by 100 is halved to 100 by 50, and the 50 spare rows are split
        // into 25 above and 25 below. Content that already fits keeps its size unless enlarge is
        // set: 51 by 51 ends at the right edge, and its top of 24.5 becomes 25. Content without a
        // width has no ratio, so the bounds stay as they are.
        KXRect fitted;
    } cases[] = {{{200, 100}, KXRect::FIT_CENTER, false, {0, 25, 100, 75}},
                 {{200, 100}, KXRect::FIT_TOP_LEFT, false, {0, 0, 100, 50}},
                 {{200, 100}, KXRect::FIT_BOTTOM_RIGHT, false, {0, 50, 100, 100}},
                 {{51, 51}, KXRect::FIT_RIGHT, false, {49, 25, 100, 76}},
                 {{50, 50}, KXRect::FIT_CENTER, true, {0, 0, 100, 100}},
                 {{0, 50}, KXRect::FIT_TOP, true, {0, 0, 100, 100}}};
    for (const auto& each : cases)
    {
        KXRect bounds(0, 0, 100, 100);
        KXRect content(each.content);
        KXRect::AdjustToMaintainAspectRatio(bounds, content, each.position, each.enlarge);
        EXPECT_EQ(bounds, each.fitted);
    }

    KXRect wide(0, 0, 200, 100);
    // A ratio of 1 keeps 100 of the 200 columns. The result is the 50 that go from each side.
    EXPECT_EQ(wide.CropToMaintainAspectRatio(1, KXRect::CROP_CENTER), 50);
    EXPECT_EQ(wide, KXRect(50, 0, 150, 100));
    KXRect square(0, 0, 10, 10);
    KXRect tall(0, 0, 100, 200);
    // With a CROP position the content is cut and the bounds are not fitted: the lower 100 of the
    // 200 rows remain.
    KXRect::AdjustToMaintainAspectRatio(square, tall, KXRect::CROP_BOTTOM, false);
    EXPECT_EQ(tall, KXRect(0, 100, 100, 200));
}

TEST(Rectangles, MoveIntoBounds)
{
    // The 20 by 10 rectangle moves 10 to the right and 5 up. The second call finds nothing to move
    // and says so by returning false.
    KXRect rect(-10, 95, 10, 105);
    EXPECT_TRUE(rect.OffsetRectIntoBounds({0, 0, 100, 100}, /*wholly=*/true));
    EXPECT_EQ(rect, KXRect(0, 90, 20, 100));
    EXPECT_FALSE(rect.OffsetRectIntoBounds({0, 0, 100, 100}, /*wholly=*/true));
}

TEST_F(Image, WithoutASurfaceDoesNothing)
{
    const auto target = MakeImage(4, 4);
    // An empty, a negative and an oversized request. Each failure also gives up the 3 by 3 surface
    // that the image had before, so later calls find no pixels and no context.
    for (const KXSize size : {KXSize(0, 5), KXSize(5, -1), KXSize(100000, 100000)})
    {
        const auto image = MakeImage(3, 3);
        EXPECT_FALSE(image->CreateSurface(size.cx, size.cy));
        KXRect rect(0, 0, 9, 9);
        image->Fill(rect, kRed);
        image->DrawRoundedRect(rect, 2, kRed);
        image->Blur(rect, 2, 3);
        image->DrawText(L"x", rect, kRed);
        EXPECT_FALSE(image->Draw(target.get(), target->GetRect()));
        EXPECT_FALSE(target->DrawFrame(image.get(), rect, 0));
        EXPECT_EQ(image->GetPixel(0, 0), 0u);
        EXPECT_EQ(image->GetHdc().m_pContext, nullptr);
    }
    EXPECT_FALSE(target->CaptureScreen({0, 0, 4, 4})) << "there is no display";
}

TEST_F(Image, EveryOperationKeepsToOriginAndClip)
{
    const auto red = MakeImage(2, 2, kRed);
    const KXRect all(-50, -50, 50, 50);
    const std::function<void(IKXImage&)> operations[] = {
        [&](IKXImage& image) { image.Fill(all, kRed); },
        [&](IKXImage& image) { image.FillGradient(all, kRed, kBlue, kRed, kBlue); },
        [&](IKXImage& image) { image.DrawRoundedRect(all, 3, kRed); },
        [&](IKXImage& image) {
            image.DrawPolyline({{-20, 0}, {20, 0}}, 40, kRed);
        },
        [&](IKXImage& image) {
            // The long line is a diagonal that enters the clip at its corner (0, 2) and leaves it
            // at (5, 7), so even this thin drawing spans the whole clip.
            image.Line(-9, -7, 20, 22, kRed), image.Line(5, 7, 6, 7, kRed), image.SetPixel(5, 2, 0);
        },
        [&](IKXImage& image) { image.FillAlpha(10); },
        [&](IKXImage& image) { red->Draw(&image, all); },
        [&](IKXImage& image) { red->DrawFrame(&image, all, 0); },
    };
    for (const auto& operation : operations)
    {
        const auto image = MakeImage(30, 30);
        image->SetOrigin({10, 5});
        // The clip counts from the origin: 0 to 6 across becomes 10 to 16, and 2 to 8 down becomes
        // 7 to 13. The operations reach far beyond it, so their ink has to fill exactly that box.
        image->SetClip({0, 2, 6, 8});
        operation(*image);
        EXPECT_EQ(FindInk(*image), KXRect(10, 7, 16, 13)) << &operation - operations;
    }
}

TEST_F(Image, AClipScopeNarrowsAndRestores)
{
    const auto image = MakeImage(20, 20);
    image->SetClip({0, 0, 10, 10});
    {
        const KXClipScope outer(image.get(), {5, 5, 15, 15});
        // Moving the origin does not move the clip on the image. The scope left pixels 5 to 10,
        // which read as 0 to 5 from the new origin.
        image->SetOrigin({5, 5});
        EXPECT_EQ(image->GetClip(), KXRect(0, 0, 5, 5));
        // From the new origin this is 13 to 17 on the image, apart from the 5 to 10 still allowed.
        // The empty intersection has to block the fill and must not count as having no clip.
        const KXClipScope apart(image.get(), {8, 8, 12, 12});
        image->Fill({-5, -5, 15, 15}, kRed);
    }
    EXPECT_EQ(FindInk(*image), KXRect());
    EXPECT_EQ(image->GetClip(), KXRect(0, 0, 10, 10));
    // An empty rectangle set directly lifts the clip, unlike an empty intersection in a scope.
    image->SetClip({});
    EXPECT_EQ(image->GetInvalidatedBoundingRect(), image->GetRect());
}

TEST_F(Image, BlendsByBothAlphasOrCopies)
{
    const auto source = MakeImage(2, 2, kRed, 128);
    const auto target = MakeImage(3, 1, kBlue);
    source->Draw(target.get(), {0, 0, 1, 1});
    CopyImageArea(source.get(), target.get(), {1, 0, 2, 1}, source->GetRect());
    source->SetAlpha(128);
    source->Draw(target.get(), {2, 0, 3, 1});
    // Red at alpha 128 over blue gives 0x80 red and 0x7F blue. The copy takes the source pixel
    // with its alpha and blends nothing. With the image alpha of 128 on top, 128 * 128 / 255 is
    // 64, hence 0x40 red and 0xBF blue.
    EXPECT_EQ(target->GetPixel(0, 0), 0xFF80007Fu);
    EXPECT_EQ(target->GetPixel(1, 0), 0x80FF0000u);
    EXPECT_EQ(target->GetPixel(2, 0), 0xFF4000BFu);

    // Colours are not stored multiplied by alpha, so raising the alpha brings back full red. A
    // transparent fill clears the colour as well.
    target->FillAlpha(kOpaque, {1, 0, 2, 1});
    target->Fill({0, 0, 1, 1}, kWhite, kTransparent);
    EXPECT_EQ(target->GetPixel(1, 0), Opaque(kRed));
    EXPECT_EQ(target->GetPixel(0, 0), 0u);
}

TEST_F(Image, ASourceThatSticksOutDrawsWhatThereIsInItsPlace)
{
    const auto target = MakeImage(20, 20);
    // The 8 by 8 source area is drawn at twice its size. Only its columns 0 to 4 and rows 2 to 4
    // exist, which land at 2 + 2 * 2 = 6 to 14 across and at 2 to 6 down.
    MakeImage(4, 4, kRed)->Draw(target.get(), {2, 2, 18, 18}, {-2, 2, 6, 10});
    EXPECT_EQ(FindColor(*target, kRed), KXRect(6, 2, 14, 6));
}

TEST_F(Image, AStretchedFrameKeepsItsRimAndNothingOfItsNeighbours)
{
    // Three frames of 6 by 6, the middle one red with a blue core. The outer two are black, so a
    // stretch that samples beyond its frame shows up as a dark pixel.
    const auto strip = MakeImage(18, 6, kBlack);
    strip->Fill({6, 0, 12, 6}, kRed);
    strip->Fill({8, 2, 10, 4}, kBlue);
    strip->SetFrameSize({6, 6});
    strip->SetStretchMargins({2, 2, 2, 2});
    GetImageCache()->Store(L"strip", strip.get());
    // The cache has to hold pixels of its own, or this would blacken the stored strip too.
    strip->Flush(kBlack, kOpaque);
    const IKXImage* copy = GetImageCache()->Find(L"strip");

    // In the 4 by 4 rectangle the margins of 2 on each side use up all the room, so no blue is
    // expected there.
    for (const KXRect rect : {KXRect(1, 1, 59, 19), KXRect(1, 1, 4, 4)})
    {
        const auto target = MakeImage(60, 20);
        EXPECT_TRUE(copy->DrawFrame(target.get(), rect, 1));
        EXPECT_FALSE(copy->DrawFrame(target.get(), rect, 3));
        EXPECT_EQ(FindColor(*target, kBlue), rect.Deflated(2, 2).Intersected(rect));
        // With the core painted over, anything but red and white is a blend with blue or a
        // neighbour.
        target->Fill(rect.Deflated(2, 2), kRed);
        EXPECT_EQ(FindPixels(*target, [](uint32_t pixel) { return pixel != Opaque(kWhite) && pixel != Opaque(kRed); }),
                  KXRect());
        EXPECT_EQ(FindInk(*target), rect);
    }
    GetImageCache()->Store(L"strip", nullptr);
    EXPECT_EQ(GetImageCache()->Find(L"strip"), nullptr);
}

TEST_F(Image, LinesLeaveOutTheirEndAndFramesLieInside)
{
    const auto image = MakeImage(10, 10);
    // Drawn from right to left, it covers columns 8 down to 3 and leaves out 2.
    image->Line(8, 3, 2, 3, kBlack);
    image->Draw3dRect({1, 5, 6, 9}, kRed, kBlue);
    EXPECT_EQ(FindColor(*image, kBlack), KXRect(3, 3, 9, 4));
    // Red takes the top and left edges, but the top right and bottom left corners belong to blue.
    EXPECT_EQ(FindColor(*image, kRed), KXRect(1, 5, 5, 8));
    EXPECT_EQ(FindColor(*image, kBlue), KXRect(1, 5, 6, 9));
    EXPECT_EQ(image->GetPixel(3, 6), Opaque(kWhite));
}

TEST_F(Image, RampsBlursAndShadows)
{
    const auto ramp = MakeImage(1, 5, kRed);
    // The ramp reaches its end value on the last row: 0.6 * 255 is 0x99 in the middle and 0.2 *
    // 255 is 0x33 at the bottom.
    ramp->ApplyVerticalAlphaRamp(1, 0.2);
    EXPECT_EQ(ramp->GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(ramp->GetPixel(0, 2), 0x99FF0000u);
    EXPECT_EQ(ramp->GetPixel(0, 4), 0x33FF0000u);

    const auto blurred = MakeImage(40, 40);
    blurred->Fill({18, 0, 20, 40}, kBlack);
    blurred->Blur({0, 0, 40, 20}, 2, 3);
    // Row 19 is the last one inside the blurred area and has to be as soft as the others, while
    // the bar stays pure black from row 20 on.
    EXPECT_GT(GetGreen(blurred->GetPixel(18, 19)), 200);
    EXPECT_LT(GetGreen(blurred->GetPixel(14, 19)), 250);
    EXPECT_EQ(FindColor(*blurred, kBlack), KXRect(18, 20, 20, 40));

    const auto shaded = MakeImage(60, 60);
    const KXRect around(10, 10, 50, 50);
    // Taking the margins off first makes the shadow end exactly at the outer rectangle. The body
    // itself stays unpainted.
    const KXRect body = around.Deflated(shaded->GetDropShadowMargins());
    shaded->DrawDropShadow(body);
    EXPECT_EQ(FindInk(*shaded), around);
    EXPECT_EQ(shaded->GetPixel(body.left, body.top), Opaque(kWhite));
}

} // namespace
