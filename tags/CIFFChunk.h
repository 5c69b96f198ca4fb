#pragma once

#include <cstdint>
#include <span>

// Four characters as they compare when read from a file.
constexpr uint32_t ChunkID(const char* id)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(id[i]);
    return value;
}

constexpr uint32_t kChunkRIFF = ChunkID("RIFF");
constexpr uint32_t kChunkRF64 = ChunkID("RF64");
constexpr uint32_t kChunkFORM = ChunkID("FORM");
constexpr uint32_t kChunkFormat = ChunkID("fmt ");
constexpr uint32_t kChunkData = ChunkID("data");
constexpr uint32_t kChunkUITS = ChunkID("UITS");

// A size field that holds no size: the real one is in the ds64 chunk, or the writer did not know it.
constexpr uint32_t kChunkSizeUnknown = 0xFFFFFFFF;

struct IFFChunkHeader
{
    uint32_t m_nID = 0;
    uint32_t m_nSize = 0; // Without the header and the pad byte.
};

constexpr long long kChunkHeaderBytes = sizeof(IFFChunkHeader);

// A body of odd length is followed by a pad byte.
constexpr long long PadToEven(long long bytes)
{
    return bytes + (bytes & 1);
}

// Whether four bytes can be the id of a chunk: printable ASCII.
constexpr bool GetIsPrintableID(uint32_t id)
{
    for (int i = 0; i < 4; ++i, id >>= 8)
    {
        if ((id & 0xFF) < ' ' || (id & 0xFF) > '~')
            return false;
    }
    return true;
}

// The bytes that GetPadIsMissing looks at: where the pad byte of an odd body would be, and one more id.
constexpr long long kPadProbeBytes = 5;

// Whether the writer of an odd body left out its pad byte, judged by the bytes from where the pad would be: fewer than
// kPadProbeBytes only where the file ends. The next chunk starts either there (A) or one byte on (B), and only the
// bytes at those two places decide, never the file's length or a size, so that a save, which adds chunks behind the
// last one and pads every chunk that it moves, cannot change the answer for a chunk that it leaves in place:
// - nothing at A (the end of the file) means missing, and a zero at A means there: that is what a pad byte holds;
// - an id at A means missing, unless the one at B is an id that writers use and the one at A is not;
// - any other byte at A is a pad only where an id follows it at B. Otherwise no chunk follows, and what does stays
//   together behind the chunk.
bool GetPadIsMissing(std::span<const uint8_t> next);

struct CIFFChunk : IFFChunkHeader
{
    long long m_nPosition = 0; // Of the header.

    // The body's real length. Only that of a data chunk, and of a chunk that the end of the file cuts short, can
    // differ from the size field.
    long long m_nBodyBytes = 0;

    // Some writers leave out the pad byte of an odd body, and the file's end can come before it.
    bool m_bPadMissing = false;

    long long GetBodyPosition() const { return m_nPosition + kChunkHeaderBytes; }
    long long GetBodyEnd() const { return GetBodyPosition() + m_nBodyBytes; }
    long long GetPaddedEnd() const { return GetBodyPosition() + PadToEven(m_nBodyBytes); }
    // Where the next chunk starts.
    long long GetEnd() const { return m_bPadMissing ? GetBodyEnd() : GetPaddedEnd(); }
    // A data chunk that holds no audio, which players take to run to the end of the file.
    bool GetIsEmptyData() const { return m_nID == kChunkData && m_nBodyBytes == 0; }
    // Whether the end of the file comes before the end that the size field gives.
    bool GetIsCut(long long fileBytes) const
    {
        return m_nID != kChunkData && m_nBodyBytes < m_nSize && GetBodyEnd() == fileBytes;
    }
};
