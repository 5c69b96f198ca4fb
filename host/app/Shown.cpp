/*
 * Copies text byte by byte after making it valid UTF-8, and replaces control characters with
 * visible escapes. Bytes of other multibyte characters pass through unchanged.
 */
#include "host/app/Shown.h"

#include "platform/Text.h"

#include <cstdio>

std::string GetShown(std::string_view text)
{
    const std::string valid = platform::ValidUtf8(text);
    std::string shown;
    shown.reserve(valid.size());
    for (size_t at = 0; at < valid.size(); ++at)
    {
        const auto byte = static_cast<unsigned char>(valid[at]);
        // The controls from 128 to 159 are U+0080 to U+009F, two bytes that begin with C2.
        const bool upper = byte == 0xC2 && at + 1 < valid.size() && static_cast<unsigned char>(valid[at + 1]) < 0xA0;
        if (byte >= 0x20 && byte != 0x7F && !upper)
        {
            shown += valid[at];
            continue;
        }
        char escaped[8];
        if (upper)
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(valid[++at]));
        else
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        shown += escaped;
    }
    return shown;
}
