#pragma once

#include <cstdint>

// A fast generator for dither, not for secrets.
class KXRandom
{
public:
    // Every generator of a module starts from another seed.
    KXRandom();
    explicit KXRandom(uint32_t seed) : m_nState(seed) {}

    uint32_t Get15Bits()
    {
        m_nState = m_nState * 214013 + 2531011;
        return (m_nState >> 16) & 0x7FFF;
    }

    uint32_t Get30Bits()
    {
        const uint32_t upper = Get15Bits();
        return upper << 15 | Get15Bits();
    }

    uint32_t m_nState;
};
