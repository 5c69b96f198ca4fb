#pragma once

#include "mp4/samples/CTableAtom.h"

#include <functional>

// The file position of each chunk of a track, and the media data atom that it lies in and moves with.
// An offset is never cut: a "stco" that gets one beyond 32 bits is a "co64" from then on, and its size is out of date.
class CChunkOffsetAtomBase : public CTableAtom
{
public:
    static constexpr uint64_t kNoOffset = UINT64_MAX;

    explicit CChunkOffsetAtomBase(CAtomBody& body);
    CChunkOffsetAtomBase(uint32_t type, CAtom* parent) : CTableAtom(type, parent) {}
    // The copy's chunks have no owners.
    CChunkOffsetAtomBase(const CChunkOffsetAtomBase& other);

    void Print(int detail, int indent, FILE* file) const override;
    // Gives each chunk to the first atom of the list that contains it. A chunk without an owner is never converted.
    void Verify(const MediaDataList* mediaData, int level) override;
    void ConvertToRelative() override;
    void ConvertToAbsolute() override;
    void AppendRoot(const CAtom* other) override;

    uint32_t NumberChunks() const { return static_cast<uint32_t>(m_aryChunks.size()); }
    // Chunks count from 0. kNoOffset beyond the last.
    uint64_t GetChunkOffset(uint32_t chunk) const
    {
        return chunk < NumberChunks() ? m_aryChunks[chunk].offset : kNoOffset;
    }
    void AddChunk(uint64_t offset, const CMDATAtom* owner);
    // A chunk of no bytes may stand just behind the data of the atom that it belongs to. Of the chunks that Verify
    // left without an owner and that stand there, those that `isEmpty` confirms get that atom.
    void TakeEmptyChunksAtEnds(const MediaDataList& mediaData, const std::function<bool(uint32_t chunk)>& isEmpty);
    bool GetHasChunkWithoutOwner() const;

protected:
    bool GetIsEmpty() const override { return m_aryChunks.empty(); }
    uint64_t GetTableBytes() const override;
    void PutTable(CGeneralReader& out) const override;

private:
    struct Chunk
    {
        uint64_t offset = 0;
        const CMDATAtom* owner = nullptr;
    };

    bool GetIsWide() const { return m_nType == "co64"_4cc; }
    uint32_t GetOffsetBytes() const { return GetIsWide() ? sizeof(uint64_t) : sizeof(uint32_t); }
    void WidenFor(uint64_t offset);

    std::vector<Chunk> m_aryChunks;
};

template <uint32_t Type>
class CChunkOffsetAtom final : public CChunkOffsetAtomBase
{
public:
    explicit CChunkOffsetAtom(CAtomBody& body) : CChunkOffsetAtomBase(body) {}
    explicit CChunkOffsetAtom(CAtom* parent) : CChunkOffsetAtomBase(Type, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
};

using CSTCOAtom = CChunkOffsetAtom<"stco"_4cc>;
using CCO64Atom = CChunkOffsetAtom<"co64"_4cc>;
