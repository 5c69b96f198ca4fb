/*
 * Captures a part of the screen as 32-bit pixels, counts colours in it and writes it as a PNG
 * file. The constructor lets the screen settle before it captures, and the other methods only read
 * that copy. Save turns the pixels into rows, packs them with zlib and wraps them in the chunks
 * that PNG asks for.
 */
#include "tests/support/Screenshot.h"

#include "platform/Screen.h"
#include "tests/support/Display.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace test
{
namespace
{

// PNG stores numbers with the highest byte first: 0x01020304 becomes the bytes 1, 2, 3, 4.
std::string BigEndian(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

const Bytef* Bytes(const std::string& text)
{
    return reinterpret_cast<const Bytef*>(text.data());
}

std::string Chunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    // The length counts the data alone, while the checksum covers the type as well.
    return BigEndian(data.size()) + body + BigEndian(crc32(0, Bytes(body), body.size()));
}

std::string Deflate(const std::string& data)
{
    // Room for the worst case; compress then sets `size` to what it really used, and the rest is
    // cut off.
    uLongf size = compressBound(data.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, Bytes(data), data.size());
    return packed.substr(0, size);
}

} // namespace

Screenshot::Screenshot(const platform::Rect& area)
    : m_nWidth(area.width), m_nHeight(area.height), m_Pixels(area.width * area.height)
{
    Settle();
    if (!platform::Screen::Capture({area.x, area.y}, {m_Pixels.data(), m_nWidth, m_nHeight, m_nWidth * 4}))
        throw std::runtime_error("that area is not on the screen");
}

int Screenshot::Count(uint32_t color) const
{
    // Stored pixels are compared whole, with their top byte, so 0xFF0000 is looked for as
    // 0xFFFF0000.
    return static_cast<int>(std::count(m_Pixels.begin(), m_Pixels.end(), color | 0xFF000000));
}

void Screenshot::Save(const std::string& name) const
{
    const char* folder = std::getenv("ORVANE_SCREENSHOTS");
    if (!folder)
        return;
    std::string rows;
    for (int y = 0; y < m_nHeight; ++y)
    {
        // Each PNG row starts with its filter type; 0 means unfiltered.
        rows += '\0';
        for (int x = 0; x < m_nWidth; ++x)
            rows += BigEndian(At(x, y)).substr(1);
    }
    // 8 bits per channel and colour type 2, which is RGB without alpha; then the standard
    // compression and filter methods, and no interlacing.
    const std::string eightBitRgb = {8, 2, 0, 0, 0};
    WriteFile(folder + ("/" + name) + ".png",
              "\x89PNG\r\n\x1A\n" + Chunk("IHDR", BigEndian(m_nWidth) + BigEndian(m_nHeight) + eightBitRgb) +
                  Chunk("IDAT", Deflate(rows)) + Chunk("IEND", ""));
}

} // namespace test
