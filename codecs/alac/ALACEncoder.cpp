/*
 * Turns blocks of PCM into packets, one per call. InitializeEncoder checks the format, fixes the
 * configuration and sizes the scratch buffer. Encode then splits the channels into singles and
 * pairs, has the element encoder append each to one bit stream in scratch, and copies out the
 * finished bytes. The element encoder exists only while a stream is open, so Encode refuses to run
 * before InitializeEncoder succeeds or after Finish.
 */
#include "codecs/alac/ALACEncoder.h"

#include "codecs/alac/ElementEncoder.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace
{

constexpr uint8_t kDepthsByFlags[] = {0, 16, 20, 24, 32};
constexpr unsigned kEndTag = 7;
constexpr unsigned kTagBits = 3;

// A packet's elements: S is a single channel and P a pair.
std::string_view GetLayout(unsigned channels)
{
    // Indexed by channel count, which must not exceed 8. The letters of an entry add up to its
    // index: SPPS is 1 + 2 + 2 + 1 = 6.
    constexpr std::string_view kLayouts[] = {"", "S", "P", "SP", "SPS", "SPP", "SPPS", "SPPSS", "SPPPS"};
    return kLayouts[channels];
}

} // namespace

uint32_t ALACEncoder::GetDepthFlags(int bitsPerSample)
{
    const auto* found = std::ranges::find(kDepthsByFlags, bitsPerSample);
    return found == std::end(kDepthsByFlags) ? 0 : static_cast<uint32_t>(found - kDepthsByFlags);
}

ALACEncoder::ALACEncoder() = default;
ALACEncoder::~ALACEncoder() = default;

ALACEncoder::Status ALACEncoder::InitializeEncoder(const AudioFormatDescription& output)
{
    Finish();
    const bool hasDepth = output.formatFlags >= 1 && output.formatFlags < std::size(kDepthsByFlags);
    const bool hasChannels = output.channelsPerFrame >= 1 && output.channelsPerFrame <= kMaxChannels;
    const bool hasRate = output.sampleRate >= 1 && output.sampleRate <= std::numeric_limits<uint32_t>::max();
    if (!hasDepth || !hasChannels || !hasRate)
        return Status::BadFormat;
    if (m_nNextFrameSize < 1 || m_nNextFrameSize > ALACSpecificConfig::kFrameLength)
        return Status::BadLength;

    m_Config = {};
    m_Config.frameLength = m_nNextFrameSize;
    m_Config.bitDepth = kDepthsByFlags[output.formatFlags];
    m_Config.channels = static_cast<uint8_t>(output.channelsPerFrame);
    m_Config.sampleRate = static_cast<uint32_t>(output.sampleRate);
    m_nTotalBytesGenerated = 0;
    // GetMaxPacketBytes reads m_Config, so this must follow the assignments above. The extra room
    // is for a compression attempt that outgrows the verbatim size before it is dropped, and for
    // BitWriter storing eight bytes at a time.
    m_aryScratch.resize(GetMaxPacketBytes() + alac::ElementEncoder::kMaxAttemptBytes + alac::BitWriter::kSlackBytes);
    m_pElementEncoder = std::make_unique<alac::ElementEncoder>();
    return Status::Ok;
}

uint32_t ALACEncoder::GetMaxPacketBytes() const
{
    const auto headerBits = static_cast<uint32_t>(GetLayout(m_Config.channels).size() * alac::Element::kMaxHeaderBits);
    // An element that compression does not shrink is stored verbatim, so headers plus raw samples
    // bound the packet. A 16-bit pair of 4096 frames takes 55 + 131072 + 3 bits, which round up to
    // 16392 bytes.
    return (headerBits + m_Config.frameLength * m_Config.channels * m_Config.bitDepth + kTagBits + 7) / 8;
}

ALACEncoder::Status ALACEncoder::Encode(const AudioFormatDescription& input, const AudioFormatDescription& output,
                                        const uint8_t* pcm, uint8_t* packet, int32_t* bytes)
{
    if (!m_pElementEncoder)
        return Status::NotInitialized;
    const uint32_t sampleBytes = (m_Config.bitDepth + 7) / 8;
    const uint32_t frameBytes = sampleBytes * m_Config.channels;
    if (input.bytesPerFrame != frameBytes || output.formatFlags != GetDepthFlags(m_Config.bitDepth))
        return Status::BadFormat;
    // A negative size counts as 0 and is refused below. Every refusal comes before `packet` or
    // `*bytes` is written.
    const uint32_t frames = static_cast<uint32_t>(std::max(*bytes, 0)) / frameBytes;
    if (frames < 1 || frames > m_Config.frameLength)
        return Status::BadLength;

    alac::BitWriter writer(m_aryScratch.data());
    alac::Element element{.firstSample = pcm,
                          .frameBytes = frameBytes,
                          .frames = frames,
                          .depth = m_Config.bitDepth,
                          .isPartial = frames < m_Config.frameLength};
    unsigned instances[alac::Element::kMaxChannels] = {};
    for (const char kind : GetLayout(m_Config.channels))
    {
        element.channels = kind == 'P' ? 2 : 1;
        // Singles and pairs are numbered separately: SPPS gets 0, 0, 1, 1.
        element.instance = instances[element.channels - 1]++;
        m_pElementEncoder->Write(writer, element);
        element.firstSample += element.channels * sampleBytes;
    }
    writer.Put(kEndTag, kTagBits);

    const auto size = static_cast<uint32_t>((writer.GetBitCount() + 7) / 8);
    // Attempts are written to scratch because they can exceed the room that `packet` is required
    // to have.
    std::copy_n(m_aryScratch.begin(), size, packet);
    *bytes = static_cast<int32_t>(size);
    m_nTotalBytesGenerated += size;
    m_Config.maxFrameBytes = std::max<uint32_t>(m_Config.maxFrameBytes, size);
    return Status::Ok;
}

void ALACEncoder::Finish()
{
    m_pElementEncoder.reset();
}
