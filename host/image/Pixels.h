#pragma once

#include "core/services/Colors.h"

#include <algorithm>

// Arithmetic on premultiplied 0xAARRGGBB pixels.
namespace pixels
{

constexpr uint32_t kAlphaMask = 0xFF000000;

constexpr int GetAlpha(uint32_t pixel)
{
    return pixel >> 24;
}

// All four channels times factor / 255, two at a time.
constexpr uint32_t Scale(uint32_t pixel, int factor)
{
    constexpr uint32_t kPair = 0x00FF00FF;
    const auto scalePair = [factor](uint32_t pair) {
        const uint32_t product = pair * std::clamp(factor, kTransparent, kOpaque) + 0x00800080;
        return (product + (product >> 8 & kPair)) >> 8 & kPair;
    };
    return scalePair(pixel & kPair) | scalePair(pixel >> 8 & kPair) << 8;
}

constexpr uint32_t Mix(uint32_t from, uint32_t to, int share)
{
    return Scale(from, kOpaque - share) + Scale(to, share);
}

constexpr uint32_t FromColor(uint32_t color, int alpha)
{
    return Scale(SwapRedAndBlue(color) | kAlphaMask, alpha);
}

constexpr uint32_t Premultiply(uint32_t straight)
{
    return Scale(straight | kAlphaMask, GetAlpha(straight));
}

constexpr uint32_t Unpremultiply(uint32_t pixel)
{
    const uint32_t alpha = GetAlpha(pixel);
    if (alpha == kOpaque || alpha == kTransparent)
        return pixel;
    uint32_t straight = pixel & kAlphaMask;
    for (const int shift : {0, 8, 16})
        straight |= std::min<uint32_t>(((pixel >> shift & 0xFF) * kOpaque + alpha / 2) / alpha, 0xFF) << shift;
    return straight;
}

} // namespace pixels
