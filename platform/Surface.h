#pragma once

#include <cstdint>

namespace platform
{

// Pixels to draw into: rows from the top, each pixel a native-endian 0xAARRGGBB with premultiplied colour.
struct Surface
{
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Bytes from one row to the next.
    int stride = 0;
};

} // namespace platform
