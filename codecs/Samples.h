#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace codecs
{

constexpr int32_t Sign(int32_t value)
{
    return (value > 0) - (value < 0);
}

// One channel of interleaved little-endian PCM as signed values. Samples of one byte are unsigned, as in WAVE.
void ReadChannel(const uint8_t* firstSample, size_t sampleBytes, size_t frameBytes, std::span<int32_t> samples);

} // namespace codecs
