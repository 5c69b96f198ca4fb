/*
 * Makes repeatable test audio and decodes files into the same PCM layout, so that the two can be
 * compared byte by byte. MakePcm takes each sample from GetSample, scales it to the bit depth and
 * packs it with the lowest byte first. Its random generator starts from the default seed at each
 * call, so equal arguments give equal bytes.
 */
#include "tests/support/Signals.h"

#include "tests/support/Process.h"

#include <cmath>
#include <random>

namespace test
{

namespace
{

// From -1 to just below 1.
double GetSample(Signal signal, size_t frame, int channel, int channels, double noise)
{
    const auto time = static_cast<double>(frame);
    const auto music = [&](int voice) {
        return 0.5 * std::sin(time * 0.031) + 0.2 * std::sin(time * 0.011 * (voice + 1)) * std::sin(time * 0.0007);
    };
    switch (signal)
    {
    case Signal::Music:
        return music(channel) + noise / 2000;
    case Signal::Quiet:
        // Stays below 0.75 / 4000, which is about 6 steps at 16 bits and less than one at 8.
        return (music(channel) + noise / 20) / 4000;
    case Signal::Silence:
        return 0;
    case Signal::IdenticalChannels:
        return music(0);
    case Signal::Noise:
        return noise;
    case Signal::Square:
        // Flips every 37 frames, with neighbouring channels opposed. A full 1 would overflow: at
        // 16 bits it gives 32768, while this gives 32767.
        return (frame / 37 + channel) % 2 == 0 ? -1 : 1 - 1e-12;
    case Signal::Clicks:
        // Frame 499 has -1, frame 999 has -0.5, and so on down to -1/32768, after which the sizes
        // repeat.
        return channel == channels - 1 && frame % 500 == 499 ? -std::ldexp(1, -static_cast<int>(frame / 500 % 16)) : 0;
    }
    return 0;
}

} // namespace

std::string MakePcm(Signal signal, int bits, int channels, size_t frames)
{
    const int bytes = (bits + 7) / 8;
    std::mt19937 random;
    std::string pcm;
    for (size_t frame = 0; frame < frames; ++frame)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            // The 32 random bits are scaled to 0 up to just below 2, then moved down by 1.
            const double sample = GetSample(signal, frame, channel, channels, std::ldexp(random(), -31) - 1);
            // At 20 bits the value is shifted up by 4 to fill the top of its 3 bytes.
            const auto value = static_cast<int64_t>(std::floor(std::ldexp(sample, bits - 1))) << (8 * bytes - bits);
            for (int byte = 0; byte < bytes; ++byte)
                pcm += static_cast<char>((value >> 8 * byte) + (bits == 8 ? 128 : 0));
        }
    }
    return pcm;
}

std::string DecodePcm(const std::string& path, int bits)
{
    // 20 bits ask for s24le, the three bytes that MakePcm writes.
    const std::string form = bits == 8 ? "u8" : "s" + std::to_string((bits + 7) / 8 * 8) + "le";
    return Output({"ffmpeg", "-v", "error", "-xerror", "-err_detect", "crccheck+explode", "-i", path, "-f", form, "-"});
}

} // namespace test
