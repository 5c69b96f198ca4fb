/*
 * Judges whether an odd chunk body lacks its pad byte by reading an id at the pad's place and
 * another one byte later, then weighing the two.
 */
#include "tags/CIFFChunk.h"

#include <algorithm>
#include <optional>

namespace
{

constexpr uint32_t kWellKnownIDs[] = {
    ChunkID("fmt "), ChunkID("data"), ChunkID("LIST"), ChunkID("id3 "), ChunkID("ID3 "), ChunkID("tag "),
    ChunkID("UITS"), ChunkID("bext"), ChunkID("BEXT"), ChunkID("JUNK"), ChunkID("junk"), ChunkID("PAD "),
    ChunkID("fact"), ChunkID("cue "), ChunkID("smpl"), ChunkID("inst"), ChunkID("plst"), ChunkID("iXML"),
    ChunkID("axml"), ChunkID("PEAK"), ChunkID("levl"), ChunkID("acid"), ChunkID("cart"), ChunkID("umid"),
    ChunkID("FLLR"), ChunkID("DISP"), ChunkID("_PMX"), ChunkID("chna"), ChunkID("ds64"),
};

// Nothing when the bytes hold no id.
std::optional<uint32_t> GetIDAt(std::span<const uint8_t> bytes, size_t offset)
{
    if (bytes.size() < offset + 4)
        return std::nullopt;
    // Lowest byte first, as ChunkID packs them; the cast keeps a high top byte out of an int's
    // sign bit.
    const uint32_t id = bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                        static_cast<uint32_t>(bytes[offset + 3]) << 24;
    return GetIsPrintableID(id) ? std::optional(id) : std::nullopt;
}

bool GetIsWellKnown(uint32_t id)
{
    return std::ranges::count(kWellKnownIDs, id) > 0;
}

} // namespace

bool GetPadIsMissing(std::span<const uint8_t> next)
{
    if (next.empty())
        return true;
    if (next[0] == 0)
        return false;
    const std::optional<uint32_t> unpadded = GetIDAt(next, 0);
    // With four bytes or fewer left, this holds nothing.
    const std::optional<uint32_t> padded = GetIDAt(next, 1);
    if (!unpadded)
        return !padded;
    // "Xdata" gives the unknown "Xdat" and the known "data", so the X counts as a pad; "dataX"
    // means it is missing.
    return !padded || GetIsWellKnown(*unpadded) || !GetIsWellKnown(*padded);
}
