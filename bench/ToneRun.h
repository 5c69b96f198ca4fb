#pragma once

// What the two modulators of the DSD row share: the same stereo tone at 352,800 Hz, for the seconds that the command
// line gives, with the bytes written to the file that it names.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

// `modulate` turns a period of interleaved samples into its bytes, eight bits of each sample.
template <typename Modulate>
int ModulateTone(int argc, char** argv, Modulate modulate)
{
    constexpr int kRate = 352800;
    constexpr int kPeriodsPerSecond = 100;
    constexpr int kChannels = 2;
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s SECONDS OUTPUT\n", argv[0]);
        return 2;
    }

    std::vector<double> period(kRate / kPeriodsPerSecond * kChannels);
    for (size_t i = 0; i < period.size(); ++i)
        period[i] = 0.25 * std::sin(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(period.size()));

    std::ofstream output(argv[2], std::ios::binary);
    for (long count = std::lround(std::atof(argv[1]) * kPeriodsPerSecond); count > 0; --count)
    {
        const std::vector<uint8_t> bytes = modulate(period);
        output.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    }
    return output.flush() ? 0 : 1;
}
