#pragma once

#include "mp4/descriptions/CSTSDAtom.h"
#include "mp4/samples/ChunkOffsets.h"
#include "mp4/samples/SampleTables.h"

// "stbl": where each sample of a track lies, how large it is and how long it lasts. Samples count from 0.
// Its getters need Verify, which a copy has been through.
class CSTBLAtom : public CPlainContainerAtom
{
public:
    explicit CSTBLAtom(CAtomBody& body) : CPlainContainerAtom(body) {}
    explicit CSTBLAtom(CAtom* parent) : CPlainContainerAtom("stbl"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override;
    void Verify(const MediaDataList* mediaData, int level) override;

    CSTSDAtom* AddSampleDescriptionChild(std::unique_ptr<CSTSDAtom> table) { return AddChild(std::move(table)); }
    CSTTSAtom* AddTimeToSampleChild(std::unique_ptr<CSTTSAtom> table) { return AddChild(std::move(table)); }
    CSTSCAtom* AddSampleToChunkChild(std::unique_ptr<CSTSCAtom> table) { return AddChild(std::move(table)); }
    CSTSZAtom* AddSampleSizeChild(std::unique_ptr<CSTSZAtom> table) { return AddChild(std::move(table)); }
    CChunkOffsetAtomBase* AddChunkOffsetChild(std::unique_ptr<CChunkOffsetAtomBase> table)
    {
        return AddChild(std::move(table));
    }

    // The one "stco" or, without any, the one "co64"; else it throws. Works without Verify.
    CChunkOffsetAtomBase* FindChunkOffsets() const;

    // Those that have both a size and a chunk.
    uint32_t NumberSamples() const { return m_nSamples; }
    uint32_t NumberChunks() const { return m_pChunkOffsets->NumberChunks(); }
    uint64_t GetDuration() const { return m_pTimeToSample ? m_pTimeToSample->GetDuration() : 0; }
    MEDIA_TYPES MediaType() const { return m_pDescriptions->MediaType(); }
    CSOUNAtom* GetSOUNAtom() const { return m_pDescriptions ? m_pDescriptions->GetSOUNAtom() : nullptr; }
    CVIDEAtom* GetVIDEAtom() const { return m_pDescriptions ? m_pDescriptions->GetVIDEAtom() : nullptr; }
    // CChunkOffsetAtomBase::kNoOffset beyond the last sample.
    uint64_t GetSamplePosition(uint32_t sample) const;
    // Gives the duration too.
    uint32_t GetSampleInfo(uint32_t sample, uint64_t& position, uint32_t& size, uint32_t& duration) const;

protected:
    void PrintLabel(FILE* file) const override;

private:
    CAtomLink<CChunkOffsetAtomBase> m_pChunkOffsets;
    CAtomLink<CSTSCAtom> m_pSampleToChunk;
    CAtomLink<CSTSDAtom> m_pDescriptions;
    CAtomLink<CSTSZAtom> m_pSampleSizes;
    CAtomLink<CSTTSAtom> m_pTimeToSample;
    uint32_t m_nSamples = 0;
};
