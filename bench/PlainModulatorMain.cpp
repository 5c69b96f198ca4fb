// The peer of the DSD encoder: the plain modulator alone on so many seconds of a stereo tone.

#include "bench/PlainModulator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>

int main(int argc, char** argv)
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
    PlainModulator modulator(kChannels, /*ratio=*/8, /*seed=*/1);
    for (long count = std::lround(std::atof(argv[1]) * kPeriodsPerSecond); count > 0; --count)
    {
        const std::vector<uint8_t> bytes = modulator.Modulate(period);
        output.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    }
    return output.flush() ? 0 : 1;
}
