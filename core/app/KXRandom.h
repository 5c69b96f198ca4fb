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
        m_nState = m_nState * kMultiplier + kIncrement;
        return (m_nState >> 16) & 0x7FFF;
    }

    uint32_t Get30Bits()
    {
        const uint32_t upper = Get15Bits();
        return upper << 15 | Get15Bits();
    }

    // As if Get15Bits had been called so many times, in a time that grows with the number's length only.
    void Skip(uint64_t steps)
    {
        for (uint32_t multiplier = kMultiplier, increment = kIncrement; steps != 0; steps /= 2)
        {
            if (steps % 2 != 0)
                m_nState = m_nState * multiplier + increment;
            increment += increment * multiplier;
            multiplier *= multiplier;
        }
    }

    uint32_t m_nState;

private:
    static constexpr uint32_t kMultiplier = 214013;
    static constexpr uint32_t kIncrement = 2531011;
};
