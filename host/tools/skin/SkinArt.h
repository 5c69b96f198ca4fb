#pragma once

#include "core/services/Geometry.h"

#include <span>

class IKXImage;
class SkinCanvas;

// How one item of the skin is drawn. Lengths are design pixels.
struct SkinArt
{
    // As the margin of an item that is centred at its own size instead of being stretched.
    static constexpr int kGlyph = -1;

    const wchar_t* section;
    const wchar_t* name;
    KXSize size;
    int states;
    // The rim that keeps its size when the item is stretched.
    int margin;
    bool opaque;
    void (*paint)(const SkinCanvas& canvas, int state);

    // Makes the image a strip of all states.
    bool Render(IKXImage& image, double scale) const;
};

std::span<const SkinArt> GetSkinArt();

inline constexpr const wchar_t* kSmallIconNames[] = {L"Unchecked", L"Checked", L"GrayedCheck"};

// Its states are the icons, in the order of their names.
const SkinArt& GetSmallIconArt();
