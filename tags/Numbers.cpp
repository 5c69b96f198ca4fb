#include "tags/Numbers.h"

#include <charconv>
#include <cmath>

namespace
{

// More than enough for any double without an exponent: 309 digits before the point and 767 after it.
constexpr size_t kTextRoom = 1100;
constexpr int kMostDecimals = 767;

} // namespace

KXString FormatShortest(double value)
{
    if (!std::isfinite(value))
        return {};
    char text[kTextRoom];
    const auto fits = [&](std::to_chars_result result) {
        if (result.ec != std::errc())
            return false;
        const KXString written(std::string_view(text, result.ptr));
        return written.GetDouble() == value;
    };
    // The shortest form reads back wherever reading rounds correctly. Should the reader round otherwise, a few more
    // digits make up for it.
    auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed);
    const std::string_view shortest(text, result.ptr);
    const size_t point = shortest.find('.');
    int decimals = point == shortest.npos ? 0 : static_cast<int>(shortest.size() - point - 1);
    while (!fits(result) && decimals < kMostDecimals)
        result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, ++decimals);
    return KXString(std::string_view(text, result.ptr));
}
