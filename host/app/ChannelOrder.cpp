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

// The usual 6.1 has its surround pair at the sides, which WAVE puts behind the back centre.
constexpr uint32_t kSideSixPointOne = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT | SPEAKER_FRONT_CENTER |
                                      SPEAKER_LOW_FREQUENCY | SPEAKER_BACK_CENTER | SPEAKER_SIDE_LEFT |
                                      SPEAKER_SIDE_RIGHT;
constexpr uint8_t kSideSixPointOnePlaces[] = {2, 0, 1, 5, 6, 4, 3};

} // namespace

void ReorderForAppleLossless(std::span<uint8_t> frames, const tWAVEFORMATEX& format, uint32_t channelMask)
{
    const size_t channels = format.nChannels;
    if (channels < kFewestChannels || channels > kMostChannels)
        return;

    const bool hasSides = channelMask == kSideSixPointOne && channels == std::size(kSideSixPointOnePlaces);
    const uint8_t* places = hasSides ? kSideSixPointOnePlaces : kWavePlaces[channels - kFewestChannels];
    const size_t width = format.nBlockAlign / channels;
    const std::vector<uint8_t> original(frames.begin(), frames.end());
    for (size_t frame = 0; frame < frames.size(); frame += format.nBlockAlign)
    {
        for (size_t channel = 0; channel < channels; ++channel)
            std::memcpy(&frames[frame + channel * width], &original[frame + places[channel] * width], width);
    }
}
