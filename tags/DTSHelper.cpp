/*
 * Decides whether data that looks like PCM is really a DTS stream, and how many channels it has.
 * Analyze finds the first sync pattern, turns a copy of the data from there on into big-endian
 * 16-bit words, parses the first header and then walks on from frame to frame, weighing frame
 * bytes against other bytes. The steps share m_nSyncKind, m_nSyncOffset and m_Header, so the
 * search has to run before the stream is normalized, and the first header has to be parsed before
 * the walk.
 */
#include "tags/DTSHelper.h"

#include "audio/ByteOrder.h"
#include "tags/Bytes.h"

#include <iterator>
#include <utility>

namespace
{

constexpr uint32_t kSyncWord = 0x7FFE8001;
constexpr size_t kSyncPatternBytes = 6;
constexpr int kFrameHeaderBytes = 15;
constexpr int kMinBlocks = 5;
constexpr int kMinFrameSize = 95;

constexpr int kPackedBits = 14;
// Four 14-bit words already fill 7 whole bytes, but it takes eight to fill an even number, 14, and
// so 7 whole 16-bit words.
constexpr int kGroupWords = 8;
constexpr int kGroupBytes = kGroupWords * 2;
constexpr int kPackedGroupBytes = kGroupWords * kPackedBits / 8;

constexpr int kChannelsOfArrangement[] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
constexpr int kChannelsOfOtherArrangements = 2;

// `bytes` holds kSyncPatternBytes bytes.
DTSHelper::ESyncKinds GetSyncKind(const uint8_t* bytes)
{
    switch (LoadBigEndian<uint32_t>(bytes))
    {
    case 0xFF1F00E8:
        // Two 14-bit words carry 28 bits of the sync word, and the third, 07F0 or 07F1, brings the
        // last four. Its other ten bits belong to the frame header. The mask leaves the lowest one
        // free because it is part of the block count, which varies.
        return (bytes[4] & 0xFE) == 0xF0 && bytes[5] == 0x07 ? DTSHelper::SYNC_14_BIT_LITTLE_ENDIAN
                                                             : DTSHelper::SYNC_NONE;
    case 0x1FFFE800:
        return bytes[4] == 0x07 && (bytes[5] & 0xFE) == 0xF0 ? DTSHelper::SYNC_14_BIT_BIG_ENDIAN : DTSHelper::SYNC_NONE;
    case 0xFE7F0180:
        return DTSHelper::SYNC_16_BIT_LITTLE_ENDIAN;
    case kSyncWord:
        return DTSHelper::SYNC_16_BIT_BIG_ENDIAN;
    default:
        return DTSHelper::SYNC_NONE;
    }
}

int GetChannelCount(const DTSHelper::FrameHeader& header)
{
    const int channels = header.m_nChannelArrangement < std::ssize(kChannelsOfArrangement)
                             ? kChannelsOfArrangement[header.m_nChannelArrangement]
                             : kChannelsOfOtherArrangements;
    return header.m_nLFEFlag > 0 ? channels + 1 : channels;
}

} // namespace

bool DTSHelper::Analyze(const KXBuffer& data, int& channels)
{
    if (!SearchForFirstDTSFrame(data))
        return false;

    // Starting the copy at the sync pattern puts the first frame at position 0 and pairs the bytes
    // into words correctly even when the offset is odd.
    KXBuffer stream = CopyBytes(SkipBytes(AsBytes(data), m_nSyncOffset));
    NormalizeStream(stream);

    // ParseFrameHeader can return before it has filled every field, so clearing the header keeps
    // an earlier call's values out of the channel count.
    m_Header = {};
    const bool found = ParseFrameHeader(m_Header, stream, 0) && GetIsMostlyFrames(stream);
    channels = GetChannelCount(m_Header);
    return found;
}

bool DTSHelper::SearchForFirstDTSFrame(const KXBuffer& data)
{
    m_nSyncKind = SYNC_NONE;
    m_nSyncOffset = -1;
    const ByteSpan bytes = AsBytes(data);
    for (size_t offset = 0; offset + kSyncPatternBytes <= bytes.size(); ++offset)
    {
        if (const ESyncKinds kind = GetSyncKind(bytes.data() + offset); kind != SYNC_NONE)
        {
            m_nSyncKind = kind;
            m_nSyncOffset = static_cast<int>(offset);
            return true;
        }
    }
    return false;
}

void DTSHelper::ConvertFourteenBitDTS(const unsigned short* words, unsigned long count, unsigned short* out) const
{
    const auto* source = reinterpret_cast<const uint8_t*>(words);
    auto* target = reinterpret_cast<uint8_t*>(out);
    uint32_t bits = 0;
    int pending = 0;
    for (unsigned long word = 0; word < count - count % kGroupWords; ++word)
    {
        // The mask drops the two top bits, which carry no payload: E800 becomes 2800. At most six
        // bits are left over from the words before, so older ones may shift out at the top.
        bits = bits << kPackedBits | (LoadBigEndian<uint16_t>(source + word * 2) & ((1 << kPackedBits) - 1));
        for (pending += kPackedBits; pending >= 8; pending -= 8)
            *target++ = static_cast<uint8_t>(bits >> (pending - 8));
    }
}

bool DTSHelper::ParseFrameHeader(FrameHeader& header, const KXBuffer& data, int offset) const
{
    if (offset < 0 || offset > data.GetSize() - kFrameHeaderBytes)
        return false;
    header.m_nSync = LoadBigEndian<uint32_t>(data.GetData() + offset);
    if (header.m_nSync != kSyncWord)
        return false;

    const auto field = [&](int firstBit, int bits) {
        // 8LL makes the bit position 64 bits wide; an int would overflow from an offset of 256 MiB
        // on.
        return static_cast<int>(data.ReadBits(offset * 8LL + firstBit, bits));
    };
    header.m_nFrameType = field(32, 1);
    header.m_nDeficitSamples = field(33, 5) + 1;
    header.m_bCRCPresent = field(38, 1) != 0;
    header.m_nBlocks = field(39, 7) + 1;
    if (header.m_nBlocks < kMinBlocks)
        return false;
    header.m_nFrameSize = field(46, 14) + 1;
    // The lower limit also guarantees that GetIsMostlyFrames moves forward after each frame it
    // finds.
    if (header.m_nFrameSize < kMinFrameSize)
        return false;
    header.m_nChannelArrangement = field(60, 6);
    header.m_nLFEFlag = field(85, 2);
    return true;
}

// Turns any of the four carriages into big-endian 16-bit words.
void DTSHelper::NormalizeStream(KXBuffer& stream) const
{
    if (m_nSyncKind == SYNC_14_BIT_LITTLE_ENDIAN || m_nSyncKind == SYNC_16_BIT_LITTLE_ENDIAN)
    {
        // An odd last byte has no partner, and the swap would reach past the end for it.
        stream.RemoveRight(stream.GetSize() % 2);
        uint8_t* bytes = stream.GetData();
        for (long long i = 0; i < stream.GetSize(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    }
    // Unpacking follows the swap because ConvertFourteenBitDTS reads big-endian words. Only whole
    // groups are kept: 40 bytes hold two groups of 16, which become 28 bytes, and the last 8 are
    // dropped.
    if (m_nSyncKind == SYNC_14_BIT_LITTLE_ENDIAN || m_nSyncKind == SYNC_14_BIT_BIG_ENDIAN)
    {
        KXBuffer packed(stream.GetSize() / kGroupBytes * kPackedGroupBytes, /*zero=*/false);
        ConvertFourteenBitDTS(reinterpret_cast<const unsigned short*>(stream.GetData()),
                              packed.GetSize() / kPackedGroupBytes * kGroupWords,
                              reinterpret_cast<unsigned short*>(packed.GetData()));
        stream.Swap(packed);
    }
}

bool DTSHelper::GetIsMostlyFrames(const KXBuffer& stream) const
{
    long long frameBytes = m_Header.m_nFrameSize;
    long long otherBytes = m_nSyncOffset;
    for (int position = m_Header.m_nFrameSize; position <= stream.GetSize() - kFrameHeaderBytes;)
    {
        FrameHeader header;
        if (ParseFrameHeader(header, stream, position))
        {
            frameBytes += header.m_nFrameSize;
            // The next probe falls on the frame's last byte: some encoders state one byte more than they write.
            position += header.m_nFrameSize - 1;
        }
        else
        {
            // After a frame of 1000 bytes at 1000 the probe at 1999 normally fails and counts one
            // byte here, then the one at 2000 finds the next frame.
            ++otherBytes;
            ++position;
        }
    }
    return frameBytes > otherBytes;
}
