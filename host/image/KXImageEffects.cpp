#include "host/image/KXImage.h"
#include "host/image/Pixels.h"
#include "platform/Screen.h"

#include <array>
#include <cmath>

namespace
{

// In design pixels.
constexpr int kShadowReach = 6;
constexpr int kShadowDrop = 2;
constexpr double kShadowAlpha = 48;

int Scaled(int length)
{
    return static_cast<int>(std::lround(length * platform::Screen::GetScale()));
}

// Replaces each of `count` pixels, `step` apart, by the mean of those within the radius.
void BlurLine(uint32_t* first, int count, size_t step, int radius, std::vector<uint32_t>& scratch)
{
    scratch.resize(count);
    for (int i = 0; i < count; ++i)
        scratch[i] = first[i * step];

    std::array<int, 4> sums{};
    const auto add = [&](int index, int sign) {
        const uint32_t pixel = scratch[std::clamp(index, 0, count - 1)];
        for (size_t channel = 0; channel < sums.size(); ++channel)
            sums[channel] += sign * static_cast<int>(pixel >> 8 * channel & 0xFF);
    };
    for (int i = -radius; i < radius; ++i)
        add(i, 1);
    for (int i = 0; i < count; ++i)
    {
        add(i + radius, 1);
        uint32_t mean = 0;
        for (size_t channel = 0; channel < sums.size(); ++channel)
            mean |= static_cast<uint32_t>((sums[channel] + radius) / (2 * radius + 1)) << 8 * channel;
        first[i * step] = mean;
        add(i - radius, -1);
    }
}

int GetDistance(int position, int start, int end)
{
    return std::max({start - position, position + 1 - end, 0});
}

} // namespace

void KXImage::FillAlpha(int alpha, const KXRect& rect)
{
    ForEachPixel(GetAreaOrAll(rect), [alpha](uint32_t& pixel, int, int) {
        if (pixels::GetAlpha(pixel) != alpha)
            pixel = pixels::Scale(pixels::Unpremultiply(pixel) | pixels::kAlphaMask, alpha);
    });
}

void KXImage::ApplyVerticalAlphaRamp(double top, double bottom)
{
    const double slope = (bottom - top) / std::max(GetHeight() - 1, 1);
    ForEachPixel(m_View.clip, [&](uint32_t& pixel, int, int y) {
        pixel = pixels::Scale(pixel, std::lround((top + slope * (y + m_View.origin.y)) * kOpaque));
    });
}

void KXImage::Desaturate()
{
    ForEachPixel(m_View.clip, [](uint32_t& pixel, int, int) {
        const uint32_t color = SwapRedAndBlue(pixel);
        const int luma = (77 * GetRed(color) + 150 * GetGreen(color) + 29 * GetBlue(color)) >> 8;
        pixel = (pixel & pixels::kAlphaMask) | MakeColor(luma, luma, luma);
    });
}

void KXImage::Blur(const KXRect& rect, int radius, int passes)
{
    const KXRect area = GetAreaOrAll(rect);
    if (area.IsEmpty() || radius < 1)
        return;
    // Wide enough that lettering behind the glass cannot be read.
    const int reach = Scaled(2 * radius);
    std::vector<uint32_t> scratch;
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int y = area.top; y < area.bottom; ++y)
            BlurLine(GetRow(y) + area.left, area.Width(), 1, reach, scratch);
        for (int x = area.left; x < area.right; ++x)
            BlurLine(GetRow(area.top) + x, area.Height(), GetWidth(), reach, scratch);
    }
}

KXRect KXImage::GetDropShadowMargins() const
{
    const int reach = Scaled(kShadowReach);
    const int drop = Scaled(kShadowDrop);
    return {reach, reach - drop, reach, reach + drop};
}

void KXImage::DrawDropShadow(const KXRect& body)
{
    const int reach = Scaled(kShadowReach);
    const KXRect caster = body.Moved(0, Scaled(kShadowDrop));
    ForEachPixel(GetArea(caster.Inflated(reach, reach)), [&](uint32_t& pixel, int x, int y) {
        if (body.Contains(KXPoint(x, y)))
            return;
        const double distance =
            std::hypot(GetDistance(x, caster.left, caster.right), GetDistance(y, caster.top, caster.bottom));
        const double nearness = std::max(1 - distance / (reach + 1), 0.0);
        pixel = pixels::Mix(pixel, pixels::kAlphaMask, std::lround(kShadowAlpha * nearness * nearness));
    });
}
