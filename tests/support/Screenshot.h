#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test
{

// What a part of the screen shows once everything has settled.
class Screenshot
{
public:
    explicit Screenshot(const platform::Rect& area);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // As 0xRRGGBB.
    uint32_t At(int x, int y) const { return m_Pixels.at(y * m_nWidth + x) & 0xFFFFFF; }
    int Count(uint32_t color) const;
    bool operator==(const Screenshot&) const = default;

    // Writes <name>.png into the folder that $ORVANE_SCREENSHOTS names, if it names one.
    void Save(const std::string& name) const;

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<uint32_t> m_Pixels;
};

} // namespace test
