#pragma once

#include "mp4/movie/CMDATAtom.h"
#include "mp4/movie/CMOOVAtom.h"

struct tWAVEFORMATEX;

// Gives an empty movie its header and one Apple Lossless track, and keeps their tables as packets arrive.
class CALACTrackBuilder
{
public:
    static constexpr uint32_t kSamplesPerChunk = 5;

    // Both atoms must outlive it.
    CALACTrackBuilder(CMOOVAtom& movie, CMDATAtom& mediaData, const tWAVEFORMATEX& format);

    // Accounts for a packet that was written behind the media data.
    void AddSample(uint32_t bytes, uint32_t frames);
    // Completes the tables and durations, and stores the configuration with its average bit rate filled in.
    void Finish(ALACSpecificConfig& config, uint64_t totalEncodedBytes);

private:
    void BuildSampleTable(CSTBLAtom& table, const tWAVEFORMATEX& format);
    void CloseChunk();

    CMDATAtom& m_MediaData;
    uint64_t m_nChunkStart;
    uint32_t m_nSamplesInChunk = 0;
    CMVHDAtom* m_pMovieHeader;
    CTKHDAtom* m_pTrackHeader;
    CMDHDAtom* m_pMediaHeader;
    CSTSDAtom* m_pDescriptions;
    CSTTSAtom* m_pTimeToSample;
    CSTSCAtom* m_pSampleToChunk;
    CSTSZAtom* m_pSampleSizes;
    CChunkOffsetAtomBase* m_pChunkOffsets;
};
