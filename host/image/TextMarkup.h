#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text with its font tags taken out.
struct MarkedText
{
    struct Span
    {
        // Byte offsets.
        size_t start = 0;
        size_t end = 0;
        std::optional<uint32_t> color;
        std::optional<uint32_t> background;
        std::optional<int> sizePercent;
    };

    // With `singleLine`, line breaks become blanks. A tag that is never closed lasts to the end.
    static MarkedText Parse(std::wstring_view text, bool singleLine);

    // Always valid UTF-8.
    std::string text;
    // In the order of opening, so that an inner span follows the outer one.
    std::vector<Span> spans;
};
