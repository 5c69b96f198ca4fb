#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The DSD recursion in the most direct way, sharing nothing with the real modulator, whose output and speed are
// measured against it.
class PlainModulator
{
public:
    PlainModulator(size_t channels, int ratio, uint32_t seed) : m_aryChannels(channels), m_nRatio(ratio), m_nState(seed)
    {}

    // Interleaved samples to interleaved bytes.
    std::vector<uint8_t> Modulate(const std::vector<double>& samples);

    struct Channel
    {
        double error = 0, sample = 0;
        double a = 0, a1 = 0, b = 0, b1 = 0, c = 0, c1 = 0, d = 0, d1 = 0;
    };
    std::vector<Channel> m_aryChannels;

private:
    int m_nRatio;
    uint32_t m_nState;
};
