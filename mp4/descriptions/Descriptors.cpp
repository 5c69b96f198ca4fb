/*
 * Turns the raw payload of a decoder descriptor into fields and into the bytes that start a
 * decoder. The payload stays the only thing that is written; the parsed values are a cache guarded
 * by m_bParsed. ParseDescriptor fills that cache, either by walking nested tags with a cursor or
 * by reading fixed offsets of an Apple Lossless configuration. Replacing the payload has to clear
 * the flag, or the getters would go on giving the old values.
 */
#include "mp4/descriptions/Descriptors.h"

#include "codecs/alac/ALACSpecificConfig.h"
#include "core/containers/KXBuffer.h"

namespace
{

// The first byte of each nested descriptor: the decoder's lies within the stream's, and the
// decoder specific one within the decoder's.
enum EDescriptorTags : uint8_t
{
    TAG_STREAM = 3,
    TAG_DECODER = 4,
    TAG_DECODER_SPECIFIC = 5,
};

// One byte holds three flags and a five-bit priority: 0x90 means a dependence and priority 16.
enum EStreamFlags : uint8_t
{
    STREAM_HAS_DEPENDENCE = 0x80,
    STREAM_HAS_URL = 0x40,
    STREAM_HAS_CLOCK_REFERENCE = 0x20,
    STREAM_PRIORITY_MASK = 0x1F,
};

constexpr uint8_t kMinSampleSize = 8;
constexpr uint8_t kMaxSampleSize = 32;
constexpr uint8_t kMaxChannels = 31;

// A field that does not fit reads as 0 and is not passed.
class CPayloadCursor
{
public:
    explicit CPayloadCursor(std::span<const uint8_t> bytes) : m_Rest(bytes) {}

    std::span<const uint8_t> ReadBytes(size_t count)
    {
        if (count > m_Rest.size())
            return {};
        // Hands out the first bytes and moves the cursor behind them in one step. The span points
        // into the payload, so it is valid only as long as the payload is not changed.
        return std::exchange(m_Rest, m_Rest.subspan(count)).first(count);
    }

    template <class T>
    T Read()
    {
        const auto bytes = ReadBytes(sizeof(T));
        return bytes.empty() ? 0 : LoadBigEndian<T>(bytes.data());
    }

    // Passes one byte. True when that is the tag and something follows it.
    bool ReadTag(uint8_t tag) { return Read<uint8_t>() == tag && !m_Rest.empty(); }

    // Seven bits a byte; the top bit announces another.
    uint32_t ReadLength()
    {
        constexpr int kMaxBytes = 4;
        constexpr uint8_t kMore = 0x80;
        uint32_t length = 0;
        uint8_t byte = kMore;
        // The bytes 0x81 0x00 give 1 and then 1 << 7 | 0, which is 128. A padded 0x80 0x80 0x80
        // 0x22 gives 34. The limit of four bytes keeps the result within 28 bits.
        for (int i = 0; i < kMaxBytes && (byte & kMore) && !m_Rest.empty(); ++i)
        {
            byte = Read<uint8_t>();
            length = length << 7 | (byte & ~kMore);
        }
        return length;
    }

private:
    std::span<const uint8_t> m_Rest;
};

CESDSAtom::Stream ReadStream(CPayloadCursor& cursor)
{
    CESDSAtom::Stream stream;
    // The length is read only to get past it; nothing here limits the fields to it.
    cursor.ReadLength();
    stream.id = cursor.Read<uint16_t>();
    const auto flags = cursor.Read<uint8_t>();
    stream.hasDependence = flags & STREAM_HAS_DEPENDENCE;
    stream.hasURL = flags & STREAM_HAS_URL;
    stream.hasClockReference = flags & STREAM_HAS_CLOCK_REFERENCE;
    stream.priority = flags & STREAM_PRIORITY_MASK;

    // The optional fields follow in this fixed order, and each takes up space only if its flag is
    // set. Skipping one that is present would shift all that follows, including the decoder's tag.
    if (stream.hasDependence)
        stream.dependsOnID = cursor.Read<uint16_t>();
    // The length is a single byte, so at most 255 bytes are set aside. Where the payload ends
    // early, the rest of them read as 0.
    if (stream.hasURL)
        stream.url.resize(cursor.Read<uint8_t>());
    for (uint8_t& byte : stream.url)
        byte = cursor.Read<uint8_t>();
    if (stream.hasClockReference)
        stream.clockReferenceID = cursor.Read<uint16_t>();
    return stream;
}

CESDSAtom::Decoder ReadDecoder(CPayloadCursor& cursor)
{
    CESDSAtom::Decoder decoder;
    cursor.ReadLength();
    decoder.objectType = cursor.Read<uint8_t>();
    // Six bits of stream type, one direction bit, one bit that is ignored and 24 bits of buffer
    // size share this word. 0x15000600 gives stream type 5, not upstream and a buffer of 1536.
    const auto word = cursor.Read<uint32_t>();
    decoder.streamType = word >> 26;
    decoder.upStream = word >> 25 & 1;
    decoder.bufferSize = word & 0xFFFFFF;
    decoder.maxBitrate = cursor.Read<uint32_t>();
    decoder.averageBitrate = cursor.Read<uint32_t>();
    return decoder;
}

template <class T>
T GetField(const ByteVector& payload, size_t offset)
{
    return payload.size() >= offset + sizeof(T) ? LoadBigEndian<T>(payload.data() + offset) : 0;
}

} // namespace

void CESDescriptorAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "ESDS ");
    PrintBytes(0, file, m_aryPayload);
    CFullAtom::Print(detail, indent + 1, file);
}

bool CESDescriptorAtom::GetDecoderConfiguration(KXBuffer& buffer)
{
    buffer.Empty();
    return !m_aryDecoderConfiguration.empty() &&
           buffer.Append(m_aryDecoderConfiguration.data(), std::ssize(m_aryDecoderConfiguration));
}

// Without a decoder descriptor this fails and leaves m_bParsed unset, so the next call tries
// again. The stream's fields may have been filled in by then.
bool CESDSAtom::ParseDescriptor()
{
    if (m_bParsed)
        return true;

    CPayloadCursor cursor(m_aryPayload);
    if (cursor.ReadTag(TAG_STREAM))
        m_Stream = ReadStream(cursor);
    if (!cursor.ReadTag(TAG_DECODER))
        return false;
    m_Decoder = ReadDecoder(cursor);
    if (cursor.ReadTag(TAG_DECODER_SPECIFIC))
    {
        // A length beyond the end of the payload gives an empty span. The parse still succeeds
        // then, but there is no configuration to hand out.
        const auto information = cursor.ReadBytes(cursor.ReadLength());
        m_aryDecoderConfiguration.assign(information.begin(), information.end());
    }
    m_bParsed = true;
    return true;
}

bool CALACDesc::ParseDescriptor()
{
    // With no payload and no earlier parse this returns false.
    if (m_bParsed || m_aryPayload.empty())
        return m_bParsed;

    // The size of this atom as it would stand in a file, because the configuration holds a
    // complete copy of it behind the "frma" atom.
    const auto size = static_cast<uint32_t>(kHeaderBytes + kVersionAndFlagsBytes + m_aryPayload.size());
    const uint32_t head[] = {kHeaderBytes + sizeof(m_nType),       "frma"_4cc, m_nType, size, m_nType,
                             uint32_t{m_nVersion} << 24 | m_nFlags};
    m_aryDecoderConfiguration.resize(sizeof(head));
    // The six words take 24 bytes, so a payload of 24 bytes makes a configuration of 48.
    for (size_t i = 0; i < std::size(head); ++i)
        StoreBigEndian(&m_aryDecoderConfiguration[i * sizeof(uint32_t)], head[i]);
    m_aryDecoderConfiguration.insert(m_aryDecoderConfiguration.end(), m_aryPayload.begin(), m_aryPayload.end());

    const auto bits = GetField<uint8_t>(m_aryPayload, offsetof(ALACSpecificConfig, bitDepth));
    const auto channels = GetField<uint8_t>(m_aryPayload, offsetof(ALACSpecificConfig, channels));
    // Implausible values become 0, which makes a sound entry fall back on its own field: 16 bits
    // are kept, 0 or 64 are not.
    m_nSampleSize = bits >= kMinSampleSize && bits <= kMaxSampleSize ? bits : 0;
    m_nChannelCount = channels <= kMaxChannels ? channels : 0;
    m_nSampleRate = GetField<uint32_t>(m_aryPayload, offsetof(ALACSpecificConfig, sampleRate));
    m_bParsed = true;
    return true;
}

bool CALACDesc::GetDecoderConfiguration(KXBuffer& buffer)
{
    // The result can be ignored: without a payload the configuration stays empty and the base
    // class returns false.
    ParseDescriptor();
    return CESDescriptorAtom::GetDecoderConfiguration(buffer);
}

void CALACDesc::SetALACSpecificConfig(const ALACSpecificConfig& config)
{
    // The struct is taken as it lies in memory. Its multi-byte fields must already be big-endian,
    // since ParseDescriptor loads them that way.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&config);
    m_aryPayload.assign(bytes, bytes + sizeof(config));
    m_bParsed = false;
}

void CIODSAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "IODS Length: %zu\n", m_aryPayload.size());
    PrintBytes(indent + 2, file, m_aryPayload);
    CFullAtom::Print(detail, indent + 1, file);
}
