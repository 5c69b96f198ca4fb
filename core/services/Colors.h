#pragma once

#include <cstdint>

// A colour is 0x00BBGGRR; drawing ignores its top byte and takes the alpha apart. Only a pixel is 0xAARRGGBB.

// Stands for "the usual colour" where a caller may choose one.
constexpr uint32_t kDefaultColor = 0xFFFFFFFF;

constexpr int kTransparent = 0;
constexpr int kOpaque = 255;

constexpr uint32_t MakeColor(int red, int green, int blue)
{
    return static_cast<uint32_t>(red | green << 8 | blue << 16);
}

constexpr int GetRed(uint32_t color)
{
    return color & 0xFF;
}

constexpr int GetGreen(uint32_t color)
{
    return color >> 8 & 0xFF;
}

constexpr int GetBlue(uint32_t color)
{
    return color >> 16 & 0xFF;
}

// Turns a colour into the 0xRRGGBB of markup, and back. The top byte stays.
constexpr uint32_t SwapRedAndBlue(uint32_t color)
{
    return (color & 0xFF000000) | MakeColor(GetBlue(color), GetGreen(color), GetRed(color));
}

// `from` moved `share` 128ths of the way to `to`, rounding down. The top byte is 0.
constexpr uint32_t MixColors(uint32_t from, uint32_t to, int share)
{
    const auto mix = [share](int a, int b) { return a + ((b - a) * share >> 7); };
    return MakeColor(mix(GetRed(from), GetRed(to)), mix(GetGreen(from), GetGreen(to)), mix(GetBlue(from), GetBlue(to)));
}

// Adds `amount`, which may be negative, to each channel as far as it goes. The top byte stays.
constexpr uint32_t LightenColor(uint32_t color, int amount)
{
    const auto add = [amount](int value) {
        return value + amount < 0 ? 0 : value + amount > 255 ? 255 : value + amount;
    };
    return (color & 0xFF000000) | MakeColor(add(GetRed(color)), add(GetGreen(color)), add(GetBlue(color)));
}

// The product's colours, as GetKXColor takes them.
enum VQ_COLORS : int
{
    VQ_COLOR_TEXT = 0,
    VQ_COLOR_FACE = 1,
    VQ_COLOR_HIGHLIGHT = 2,
    VQ_COLOR_SHADOW = 3,
    VQ_COLOR_DIALOG_BACK = 4,

    VQ_COLOR_LIST_BACK = 5,
    VQ_COLOR_LIST_ALTERNATE_BACK = 6,
    VQ_COLOR_LIST_SELECTED_BACK = 7,
    VQ_COLOR_LIST_UNFOCUSED_BACK = 8,
    VQ_COLOR_LIST_HOT_BACK = 9,
    VQ_COLOR_LIST_DISABLED_BACK = 10,
    VQ_COLOR_LIST_TEXT = 11,
    VQ_COLOR_LIST_SELECTED_TEXT = 12,
    VQ_COLOR_LIST_EMPHASIZED_TEXT = 13,
    VQ_COLOR_LIST_EMPHASIZED_SELECTED_TEXT = 14,
    VQ_COLOR_LIST_HOT_TEXT = 15,
    VQ_COLOR_LIST_SECONDARY_TEXT = 16,
    VQ_COLOR_LIST_GRID = 17,
    VQ_COLOR_HEADER_TEXT = 18,
    VQ_COLOR_TREE_EXPAND_BUTTON = 26,

    VQ_COLOR_EDIT_TEXT = 27,
    VQ_COLOR_EDIT_DISABLED_TEXT = 28,
    VQ_COLOR_EDIT_SELECTED_TEXT = 29,
    VQ_COLOR_EDIT_BACK = 30,
    VQ_COLOR_EDIT_DISABLED_BACK = 31,
    VQ_COLOR_EDIT_SELECTED_BACK = 33,

    VQ_COLOR_STATIC_TEXT = 34,
    VQ_COLOR_STATIC_DISABLED_TEXT = 35,
    VQ_COLOR_STATIC_HOT_TEXT = 36,

    VQ_COLOR_COMBO_TEXT = 38,
    VQ_COLOR_COMBO_DISABLED_TEXT = 39,
    VQ_COLOR_COMBO_HOT_TEXT = 40,
    VQ_COLOR_COMBO_PRESSED_TEXT = 41,
    VQ_COLOR_COMBO_BACK = 42,
    VQ_COLOR_COMBO_DISABLED_BACK = 43,
    VQ_COLOR_COMBO_SPECIAL_TEXT = 54,
    VQ_COLOR_COMBO_SPECIAL_BACK = 60,

    VQ_COLOR_MENU_TEXT = 65,
    VQ_COLOR_MENU_SELECTED_TEXT = 66,
    VQ_COLOR_MENU_BACK = 67,
    VQ_COLOR_MENU_SELECTED_BACK = 68,
    VQ_COLOR_MENU_DISABLED_TEXT = 69,
    VQ_COLOR_MENU_FRAME = 70,
    VQ_COLOR_MENU_LINE = 71,

    VQ_COLOR_SEARCH_TEXT = 79,
    VQ_COLOR_SEARCH_SELECTED_TEXT = 80,
    VQ_COLOR_SEARCH_BACK = 81,
    VQ_COLOR_SEARCH_SELECTED_BACK = 82
};
