/*
 * Turns each sample into `m_nRatio` bits by feeding the error of each bit through four recursive
 * stages into the next decision. Channels are worked one after another, each with its own state,
 * but share one random sequence that runs on between calls.
 */
#include "bench/PlainModulator.h"

#include <algorithm>
#include <cmath>

namespace
{

// Zeroes a decaying state long before it becomes subnormal, where arithmetic can be far slower.
double Flush(double value)
{
    return std::abs(value) < 1e-150 ? 0 : value;
}

bool NextBit(PlainModulator::Channel& s, double x, uint32_t& random)
{
    const uint32_t first = random * 214013 + 2531011;
    random = first * 214013 + 2531011;
    // Two 15-bit draws make one of 30 bits, which the decision below scales to a dither between
    // -0.085 and 0.085.
    const uint32_t draw = (first >> 16 & 0x7FFF) << 15 | (random >> 16 & 0x7FFF);

    const double a = Flush(0.855219 * s.a + 0.6714714826143421 * s.error);
    const double b = Flush(a - 1.818851873988273 * s.a + 0.828002905238657 * s.a1 + 1.737374 * s.b - 0.758104 * s.b1);
    const double c = Flush(b - 1.8703147300286238 * s.b + 0.8823272144197961 * s.b1 + 1.804714 * s.c - 0.8264 * s.c1);
    const double d = Flush(c - 1.9638172195444934 * s.c + 0.984217182726433 * s.c1 + 1.912458 * s.d - 0.935593 * s.d1);
    const double v = x - d;
    const bool bit = (draw * 0.17 / 1073741823.0 - 0.085) + v > 0;
    s = {std::clamp((bit ? 1.0 : -1.0) - v, -1.2, 1.2), s.sample, a, s.a, b, s.b, c, s.c, d, s.d};
    return bit;
}

} // namespace

std::vector<uint8_t> PlainModulator::Modulate(const std::vector<double>& samples)
{
    const size_t channels = m_aryChannels.size();
    std::vector<uint8_t> bytes(samples.size() * m_nRatio / 8);
    uint32_t random = m_nState;
    for (size_t channel = 0; channel < channels; ++channel)
    {
        Channel state = m_aryChannels[channel];
        size_t position = channel;
        for (size_t i = channel; i < samples.size(); i += channels)
        {
            // The input is a straight line from the previous sample: from 0 to 0.8 at ratio 8 it
            // goes 0.1, 0.2 and so on, ending on the new sample.
            const double step = (samples[i] - state.sample) / m_nRatio;
            double x = state.sample;
            state.sample = samples[i];
            for (int count = 0; count < m_nRatio / 8; ++count, position += channels)
            {
                unsigned byte = 0;
                for (int bit = 0; bit < 8; ++bit)
                    byte = byte << 1 | NextBit(state, x += step, random);
                // The earliest bit ends up highest in the byte.
                bytes[position] = static_cast<uint8_t>(byte);
            }
        }
        m_aryChannels[channel] = state;
    }
    m_nState = random;
    return bytes;
}
