/*
 * Reads, writes and relocates a table of chunk positions whose entries take 32 or 64 bits,
 * depending on the atom's type code. Verify ties chunks to the media data atoms around them;
 * ConvertToRelative then turns an offset into a distance from its atom's start, and
 * ConvertToAbsolute turns it back once the atoms have their new places. The two must alternate,
 * since nothing in a chunk records which form its offset is in.
 */
#include "mp4/samples/ChunkOffsets.h"

#include "mp4/movie/CMDATAtom.h"

#include <algorithm>
#include <cinttypes>

CChunkOffsetAtomBase::CChunkOffsetAtomBase(CAtomBody& body)
    : CTableAtom(body, sizeof(uint32_t)), m_aryChunks(ReadCount(body, GetOffsetBytes()))
{
    for (Chunk& chunk : m_aryChunks)
        chunk.offset = GetIsWide() ? body.Read<uint64_t>() : body.Read<uint32_t>();
}

CChunkOffsetAtomBase::CChunkOffsetAtomBase(const CChunkOffsetAtomBase& other)
    : CTableAtom(other), m_aryChunks(other.m_aryChunks)
{
    // These pointers name atoms found for the source table. Until the copy gets owners of its own,
    // conversions leave its offsets alone.
    for (Chunk& chunk : m_aryChunks)
        chunk.owner = nullptr;
}

uint64_t CChunkOffsetAtomBase::GetTableBytes() const
{
    return sizeof(uint32_t) + m_aryChunks.size() * GetOffsetBytes();
}

void CChunkOffsetAtomBase::PutTable(CGeneralReader& out) const
{
    out.Put(NumberChunks());
    for (const Chunk& chunk : m_aryChunks)
    {
        // The 32-bit form loses nothing of offsets set by AddChunk or ConvertToAbsolute, as
        // WidenFor has changed the type by then.
        if (GetIsWide())
            out.Put(chunk.offset);
        else
            out.Put<uint32_t>(chunk.offset);
    }
}

void CChunkOffsetAtomBase::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "%s chunk offsets\n", GetIsWide() ? "CO64" : "STCO");
    CFullAtom::Print(detail, indent + 1, file);
    for (size_t i = 0; i < m_aryChunks.size(); ++i)
        PrintText(indent + 2, file, "%zu: %" PRIu64 "\n", i, m_aryChunks[i].offset);
}

void CChunkOffsetAtomBase::Verify(const MediaDataList* mediaData, int)
{
    if (!mediaData)
        return;
    for (Chunk& chunk : m_aryChunks)
    {
        const auto* owner = std::find_if(mediaData->begin(), mediaData->end(),
                                         [&](const CMDATAtom* atom) { return atom->Contains(chunk.offset); });
        chunk.owner = owner == mediaData->end() ? nullptr : *owner;
    }
}

void CChunkOffsetAtomBase::ConvertToRelative()
{
    for (Chunk& chunk : m_aryChunks)
    {
        if (chunk.owner)
            chunk.offset -= chunk.owner->GetStart();
    }
}

void CChunkOffsetAtomBase::ConvertToAbsolute()
{
    for (Chunk& chunk : m_aryChunks)
    {
        if (chunk.owner)
            chunk.offset += chunk.owner->GetStart();
        // Offset 1000 in an atom that now starts at 4294967000 becomes 4294968000, which is beyond
        // UINT32_MAX, so the whole table turns wide and each entry takes 4 bytes more.
        WidenFor(chunk.offset);
    }
}

void CChunkOffsetAtomBase::AppendRoot(const CAtom*)
{
    throw Exception(L"AppendRoot not implemented");
}

void CChunkOffsetAtomBase::AddChunk(uint64_t offset, const CMDATAtom* owner)
{
    m_aryChunks.push_back({offset, owner});
    WidenFor(offset);
}

void CChunkOffsetAtomBase::TakeEmptyChunksAtEnds(const MediaDataList& mediaData,
                                                 const std::function<bool(uint32_t chunk)>& isEmpty)
{
    for (uint32_t index = 0; index < NumberChunks(); ++index)
    {
        Chunk& chunk = m_aryChunks[index];
        if (chunk.owner)
            continue;
        // An atom that starts at 100 and takes 50 bytes in total matches offset 150, the first
        // position behind it.
        const auto* owner = std::find_if(mediaData.begin(), mediaData.end(), [&](const CMDATAtom* atom) {
            return atom->GetStart() + atom->GetTotalSize() == chunk.offset;
        });
        if (owner != mediaData.end() && isEmpty(index))
            chunk.owner = *owner;
    }
}

bool CChunkOffsetAtomBase::GetHasChunkWithoutOwner() const
{
    return std::any_of(m_aryChunks.begin(), m_aryChunks.end(), [](const Chunk& chunk) { return !chunk.owner; });
}

void CChunkOffsetAtomBase::WidenFor(uint64_t offset)
{
    if (offset > UINT32_MAX)
        m_nType = "co64"_4cc;
}
