#include "encoders/writers/DSDModulator.h"

#include "codecs/Vectors.h"
#include "core/app/KXRandom.h"

#include <algorithm>
#include <array>

// Each bit waits for the one before it, so the time goes into latency and a second channel in the other lane of a
// vector is free. The order of the operations fixes the output: none may be rearranged or fused.
namespace
{

using codecs::Max;
using codecs::Min;

using Pair = codecs::Doublex2;
using PairMask = decltype(Pair{} > Pair{});
using PairState = DSDModulatorState<Pair>;
using Sections = std::array<Pair, PairState::kSections>;

constexpr double kErrorLimit = 1.2;
constexpr double kDitherRange = 0.17;
constexpr double kRandomMax = (1 << 30) - 1;
constexpr int kRandomStepsPerBit = 2;

// Smaller values become 0, so that the filter never works on subnormal numbers.
constexpr double kFlushBelow = 1e-150;

struct Biquad
{
    double input1, input2, output1, output2;
};

constexpr double kFirstPole = 0.855219;
constexpr double kErrorGain = 0.6714714826143421;
constexpr Biquad kBiquads[] = {{1.818851873988273, 0.828002905238657, 1.737374, 0.758104},
                               {1.8703147300286238, 0.8823272144197961, 1.804714, 0.8264},
                               {1.9638172195444934, 0.984217182726433, 1.912458, 0.935593}};

constexpr Pair Both(double value)
{
    return Pair{value, value};
}

Pair Abs(Pair value)
{
    return Pair(PairMask(value) & ~PairMask(Both(-0.0)));
}

template <bool Flush>
[[gnu::always_inline]] inline Sections Filter(const PairState& state)
{
    const auto flush = [](Pair value) { return Flush ? (Abs(value) < kFlushBelow ? Pair{} : value) : value; };
    Sections next;
    next[0] = flush(kFirstPole * state.current[0] + kErrorGain * state.error);
    for (int i = 1; i < PairState::kSections; ++i)
    {
        const Biquad& biquad = kBiquads[i - 1];
        next[i] = flush(next[i - 1] - biquad.input1 * state.current[i - 1] + biquad.input2 * state.previous[i - 1] +
                        biquad.output1 * state.current[i] - biquad.output2 * state.previous[i]);
    }
    return next;
}

// All ones in the lanes whose bit is 1.
[[gnu::always_inline]] inline PairMask NextBit(PairState& state, Pair sample, Pair dither)
{
    // A flush is so rare that repeating the step for it beats waiting for four tests.
    Sections next = Filter<false>(state);
    const Pair smallest = Min(Min(Abs(next[0]), Abs(next[1])), Min(Abs(next[2]), Abs(next[3])));
    if (std::min(smallest[0], smallest[1]) < kFlushBelow) [[unlikely]]
        next = Filter<true>(state);
    for (int i = 0; i < PairState::kSections; ++i)
    {
        state.previous[i] = state.current[i];
        state.current[i] = next[i];
    }

    // Both errors are ready by the time the bit is known. The dither is too small for either to pass the other limit.
    const Pair wanted = sample - next.back();
    const PairMask isOne = wanted > -dither;
    state.error = isOne ? Max(1.0 - wanted, Both(-kErrorLimit)) : Min(-1.0 - wanted, Both(kErrorLimit));
    return isOne;
}

// Calls `visit` with each member of the pair and the same member of the channel.
template <typename Visitor>
void ForEachMember(PairState& pair, DSDChannelState& channel, Visitor visit)
{
    visit(pair.error, channel.error);
    visit(pair.previousSample, channel.previousSample);
    for (int i = 0; i < PairState::kSections; ++i)
    {
        visit(pair.current[i], channel.current[i]);
        visit(pair.previous[i], channel.previous[i]);
    }
}

// Both lanes may hold the same channel. The bytes of the first lane go to `output` at steps of `outputStride`, and
// each byte of the second lies as many places after its byte of the first as the second channel after the first.
void ModulatePair(std::span<const double> samples, int ratio, std::span<DSDChannelState> channels,
                  std::array<size_t, 2> lanes, std::array<KXRandom, 2> random, uint8_t* output, size_t outputStride)
{
    PairState state;
    for (int lane = 0; lane < 2; ++lane)
        ForEachMember(state, channels[lanes[lane]], [=](Pair& pair, double value) { pair[lane] = value; });

    for (size_t frame = 0; frame < samples.size(); frame += channels.size())
    {
        const Pair target = {samples[frame + lanes[0]], samples[frame + lanes[1]]};
        const Pair step = (target - state.previousSample) / static_cast<double>(ratio);
        Pair sample = state.previousSample;
        state.previousSample = target;
        for (int byte = 0; byte < ratio / 8; ++byte, output += outputStride)
        {
            PairMask bits = {};
            for (int bit = 0; bit < 8; ++bit)
            {
                const Pair draw = {static_cast<double>(random[0].Get30Bits()),
                                   static_cast<double>(random[1].Get30Bits())};
                sample += step;
                bits = bits + bits - NextBit(state, sample, draw * kDitherRange / kRandomMax - kDitherRange / 2);
            }
            output[0] = static_cast<uint8_t>(bits[0]);
            output[lanes[1] - lanes[0]] = static_cast<uint8_t>(bits[1]);
        }
    }

    for (int lane = 0; lane < 2; ++lane)
        ForEachMember(state, channels[lanes[lane]], [=](const Pair& pair, double& value) { value = pair[lane]; });
}

uint64_t GetStepsPerChannel(std::span<const double> samples, int ratio, size_t channels)
{
    return uint64_t{samples.size() / channels} * ratio * kRandomStepsPerBit;
}

// The generator as it stands when the channel's turn comes.
KXRandom GetRandomOfChannel(KXRandom random, uint64_t stepsPerChannel, size_t channel)
{
    random.Skip(stepsPerChannel * channel);
    return random;
}

// One group's share of a run, with the generator as it stood before the run. Its bytes go to `output` at steps of
// `outputStride`.
void ModulateGroup(std::span<const double> samples, int ratio, std::span<DSDChannelState> channels, size_t group,
                   const KXRandom& random, uint8_t* output, size_t outputStride)
{
    const uint64_t stepsPerChannel = GetStepsPerChannel(samples, ratio, channels.size());
    const size_t first = 2 * group;
    const size_t second = first + GetDSDGroupChannels(channels.size(), group) - 1;
    ModulatePair(
        samples, ratio, channels, {first, second},
        {GetRandomOfChannel(random, stepsPerChannel, first), GetRandomOfChannel(random, stepsPerChannel, second)},
        output, outputStride);
}

} // namespace

void ModulateDSD(std::span<const double> samples, int ratio, std::span<DSDChannelState> channels, KXRandom& random,
                 uint8_t* output)
{
    const uint64_t stepsPerChannel = GetStepsPerChannel(samples, ratio, channels.size());
    for (size_t group = 0; group < GetDSDGroupCount(channels.size()); ++group)
        ModulateGroup(samples, ratio, channels, group, random, output + 2 * group, channels.size());
    random.Skip(stepsPerChannel * channels.size());
}

size_t GetDSDGroupCount(size_t channels)
{
    return (channels + 1) / 2;
}

size_t GetDSDGroupChannels(size_t channels, size_t group)
{
    return std::min<size_t>(2, channels - 2 * group);
}

void ModulateDSDGroup(std::span<const double> samples, int ratio, std::span<DSDChannelState> channels, size_t group,
                      const KXRandom& random, uint8_t* output)
{
    ModulateGroup(samples, ratio, channels, group, random, output, GetDSDGroupChannels(channels.size(), group));
}

uint64_t GetDSDRandomSteps(size_t samples, int ratio)
{
    return uint64_t{samples} * ratio * kRandomStepsPerBit;
}
