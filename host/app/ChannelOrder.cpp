#include "host/app/ChannelOrder.h"

#include <cstring>
#include <vector>

namespace
{

constexpr size_t kFewestChannels = 3;
constexpr size_t kMostChannels = 8;

// By channel count: the place in a WAVE frame of each channel of the packet.
constexpr uint8_t kWavePlaces[][kMostChannels] = {
    {2, 0, 1},                // C L R
    {2, 0, 1, 3},             // C L R Cs
    {2, 0, 1, 3, 4},          // C L R Ls Rs
    {2, 0, 1, 4, 5, 3},       // C L R Ls Rs LFE
    {2, 0, 1, 4, 5, 6, 3},    // C L R Ls Rs Cs LFE
    {2, 6, 7, 0, 1, 4, 5, 3}, // C Lc Rc L R Ls Rs LFE
};

} // namespace

void ReorderForAppleLossless(std::span<uint8_t> frames, const tWAVEFORMATEX& format)
{
    const size_t channels = format.nChannels;
    if (channels < kFewestChannels || channels > kMostChannels)
        return;

    const uint8_t* places = kWavePlaces[channels - kFewestChannels];
    const size_t width = format.nBlockAlign / channels;
    const std::vector<uint8_t> original(frames.begin(), frames.end());
    for (size_t frame = 0; frame < frames.size(); frame += format.nBlockAlign)
    {
        for (size_t channel = 0; channel < channels; ++channel)
            std::memcpy(&frames[frame + channel * width], &original[frame + places[channel] * width], width);
    }
}
