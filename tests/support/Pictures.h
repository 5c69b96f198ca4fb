#pragma once

#include "core/services/IKXImage.h"
#include "core/services/Services.h"
#include "tests/support/PrintGeometry.h"

#include <memory>

namespace test
{

constexpr uint32_t kBlack = MakeColor(0, 0, 0);
constexpr uint32_t kWhite = MakeColor(255, 255, 255);
constexpr uint32_t kRed = MakeColor(255, 0, 0);
constexpr uint32_t kBlue = MakeColor(0, 0, 255);

// The pixel that an opaque fill with the colour leaves.
constexpr uint32_t Opaque(uint32_t color)
{
    return SwapRedAndBlue(color) | 0xFF000000;
}

inline std::unique_ptr<IKXImage> MakeImage(int width, int height, uint32_t color = kWhite, int alpha = kOpaque)
{
    std::unique_ptr<IKXImage> image(CreateKXImage());
    image->CreateSurface(width, height);
    image->Flush(color, alpha);
    return image;
}

// The bounds of the pixels that satisfy the test, counted from the image's corner.
template <class Test>
KXRect FindPixels(const IKXImage& image, Test test)
{
    const KXPoint origin = image.GetOrigin();
    KXRect bounds;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            if (test(image.GetPixel(x - origin.x, y - origin.y)))
                bounds.Unite({x, y, x + 1, y + 1});
        }
    }
    return bounds;
}

inline KXRect FindColor(const IKXImage& image, uint32_t color)
{
    return FindPixels(image, [color](uint32_t pixel) { return pixel == Opaque(color); });
}

// What was drawn on a white image.
inline KXRect FindInk(const IKXImage& image)
{
    return FindPixels(image, [](uint32_t pixel) { return pixel != Opaque(kWhite); });
}

} // namespace test
