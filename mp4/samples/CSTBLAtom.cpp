#include "mp4/samples/CSTBLAtom.h"

#include <algorithm>
#include <cinttypes>

std::unique_ptr<CAtom> CSTBLAtom::Copy(CAtom* parent) const
{
    auto copy = CopyOf(*this, parent);
    copy->Verify(nullptr, 0);
    return copy;
}

void CSTBLAtom::Verify(const MediaDataList* mediaData, int level)
{
    m_pDescriptions = OneChild<CSTSDAtom>("stsd"_4cc);
    m_pDescriptions->Verify(mediaData, level);
    m_pTimeToSample = OneChild<CSTTSAtom>("stts"_4cc);
    m_pSampleToChunk = OneChild<CSTSCAtom>("stsc"_4cc);
    m_pSampleToChunk->Verify(mediaData, level);
    m_pSampleSizes = OneChild<CSTSZAtom>("stsz"_4cc);
    m_pChunkOffsets = FindChunkOffsets();
    m_pChunkOffsets->Verify(mediaData, level);
    m_nSamples = std::min(m_pSampleSizes->GetSampleCount(), m_pSampleToChunk->NumberSamples(NumberChunks()));
    if (mediaData)
    {
        m_pChunkOffsets->TakeEmptyChunksAtEnds(*mediaData, [this](uint32_t chunk) {
            const uint32_t first = m_pSampleToChunk->NumberSamples(chunk);
            const uint32_t end = first + m_pSampleToChunk->GetSamplesInChunk(chunk);
            return end >= first && end <= m_nSamples && m_pSampleSizes->GetTotalSize(first, end) == 0;
        });
    }

    if (auto* syncSamples = FindChild("stss"_4cc); syncSamples && MediaType() == MEDIA_TYPE_VIDEO)
        syncSamples->Verify(mediaData, level);
}

CChunkOffsetAtomBase* CSTBLAtom::FindChunkOffsets() const
{
    int count = 0;
    CAtom* table = FindChild("stco"_4cc, count);
    if (count == 0)
        table = FindChild("co64"_4cc, count);
    if (count != 1)
        throw Exception(L"stbl atom has wrong number of stco or co64 atoms");
    return static_cast<CChunkOffsetAtomBase*>(table);
}

uint64_t CSTBLAtom::GetSamplePosition(uint32_t sample) const
{
    if (sample >= m_nSamples)
        return CChunkOffsetAtomBase::kNoOffset;
    uint32_t chunk, indexInChunk;
    m_pSampleToChunk->GetChunkNumber(sample, chunk, indexInChunk);
    return m_pChunkOffsets->GetChunkOffset(chunk) + m_pSampleSizes->GetTotalSize(sample - indexInChunk, sample);
}

uint32_t CSTBLAtom::GetSampleInfo(uint32_t sample, uint64_t& position, uint32_t& size, uint32_t& duration) const
{
    position = GetSamplePosition(sample);
    size = m_pSampleSizes->GetSampleSize(sample);
    duration = m_pTimeToSample->GetSampleElements(sample);
    return duration;
}

void CSTBLAtom::PrintLabel(FILE* file) const
{
    std::fputs("STBL", file);
    if (m_pTimeToSample)
        std::fprintf(file, " duration %" PRIu64, GetDuration());
}
