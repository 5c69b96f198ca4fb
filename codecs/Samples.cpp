/*
 * Widens one channel of packed samples to 32-bit integers, with a reader compiled for each sample
 * size.
 */
#include "codecs/Samples.h"

namespace codecs
{

namespace
{

template <size_t SampleBytes>
void Read(const uint8_t* bytes, size_t frameBytes, std::span<int32_t> samples)
{
    constexpr int kUnusedBits = 32 - 8 * SampleBytes;
    constexpr uint32_t kUnsignedBias = SampleBytes == 1 ? 0x80 : 0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const uint8_t* sample = bytes + i * frameBytes;
        uint32_t value = 0;
        for (size_t byte = 0; byte < SampleBytes; ++byte)
            value |= uint32_t{sample[byte]} << 8 * byte;
        // Shifting up and back down copies the sign: FF FF FF gives -1. Flipping the top bit of a
        // single byte first makes 0x80 zero and 0x00 -128.
        samples[i] = static_cast<int32_t>((value ^ kUnsignedBias) << kUnusedBits) >> kUnusedBits;
    }
}

} // namespace

void ReadChannel(const uint8_t* firstSample, size_t sampleBytes, size_t frameBytes, std::span<int32_t> samples)
{
    constexpr decltype(&Read<1>) kReaders[] = {Read<1>, Read<2>, Read<3>, Read<4>};
    // `sampleBytes` must be 1 to 4.
    kReaders[sampleBytes - 1](firstSample, frameBytes, samples);
}

} // namespace codecs
