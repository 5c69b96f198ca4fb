#pragma once

#include "codecs/alac/ALACSpecificConfig.h"
#include "codecs/alac/BitWriter.h"

#include <array>
#include <span>

namespace alac
{

// One channel or a pair within a packet of interleaved PCM.
struct Element
{
    static constexpr unsigned kMaxChannels = 2;
    static constexpr unsigned kMaxHeaderBits = 55;

    const uint8_t* firstSample = nullptr;
    size_t frameBytes = 0;
    size_t frames = 0;
    unsigned depth = 0;
    unsigned channels = 0;
    unsigned instance = 0; // Counts the packet's earlier elements with as many channels.
    bool isPartial = false;
};

class ElementEncoder
{
public:
    // What an attempt to compress an element may write before it is given up.
    static constexpr size_t kMaxAttemptBytes = 9 * Element::kMaxChannels * ALACSpecificConfig::kFrameLength + 128;

    // Writes the element compressed, or verbatim when that is no larger.
    void Write(BitWriter& writer, const Element& element);

private:
    using Channel = std::array<int32_t, ALACSpecificConfig::kFrameLength>;

    void ReadSamples();
    unsigned ChooseLowBytes() const;
    int Mix(unsigned lowBits);
    void WriteHeader(BitWriter& writer, unsigned lowBytes, bool isVerbatim) const;
    void WriteLowBits(BitWriter& writer, unsigned bits) const;
    void WriteVerbatim(BitWriter& writer) const;
    bool WriteCompressed(BitWriter& writer);

    std::span<const int32_t> Used(const Channel& channel) const { return {channel.data(), m_Element.frames}; }

    Element m_Element;
    std::array<Channel, Element::kMaxChannels> m_arySamples;
    std::array<Channel, Element::kMaxChannels> m_aryMixed;
    Channel m_aryResiduals;
};

} // namespace alac
