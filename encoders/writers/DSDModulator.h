#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class KXRandom;

// What the modulator carries from one bit of a channel to the next. `Value` is a number, or a vector of them.
template <typename Value>
struct DSDModulatorState
{
    static constexpr int kSections = 4;

    Value error = {};
    Value previousSample = {};
    Value current[kSections] = {}; // The last two outputs of each section of the noise-shaping filter.
    Value previous[kSections] = {};
};
using DSDChannelState = DSDModulatorState<double>;

// A seventh-order sigma-delta modulator with dither; clean for samples up to 0.5, which must be finite.
// Makes `ratio` bits, a multiple of 8, of each interleaved sample. `output` gets one byte of each channel in turn, the
// first bit on top. The dither is drawn as if the channels were modulated one after the other.
void ModulateDSD(std::span<const double> samples, int ratio, std::span<DSDChannelState> channels, KXRandom& random,
                 uint8_t* output);

// The channels go two to a vector: a group is a pair, or the last channel alone.
size_t GetDSDGroupCount(size_t channels);
size_t GetDSDGroupChannels(size_t channels, size_t group);

// The share of one group in ModulateDSD with the generator as it stood before the call, which it leaves alone. The
// groups of a run may be modulated at once, on as many threads. `output` gets one byte of each of the group's
// channels in turn; after all groups, ModulateDSD would advance the generator by as many steps as the run's bits.
void ModulateDSDGroup(std::span<const double> samples, int ratio, std::span<DSDChannelState> channels, size_t group,
                      const KXRandom& random, uint8_t* output);

// The generator steps that ModulateDSD takes for a run.
uint64_t GetDSDRandomSteps(size_t samples, int ratio);
