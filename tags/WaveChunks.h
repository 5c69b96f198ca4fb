#pragma once

#include "tags/CIFFChunk.h"

#include <vector>

// The format tag of DTS audio that a file declares as PCM.
constexpr uint16_t WAVE_FORMAT_DTS = 8;

#pragma pack(push, 1)

// The start of the ds64 chunk of an RF64 file (EBU Tech 3306), as stored.
struct DataSize64Header
{
    static constexpr long long kPosition = 12;

    uint32_t m_nID;
    uint32_t m_nSize;
    uint64_t m_nRIFFSize;
    uint64_t m_nDataSize;
    uint64_t m_nSampleCount;
    uint32_t m_nTableLength;
};

struct ChunkSize64
{
    uint32_t m_nID;
    uint64_t m_nSize;
};

// The start of the body of a bext chunk (EBU Tech 3285), as stored. A text that fills its field has no terminator.
struct BroadcastAudioFields
{
    char m_szDescription[256];
    char m_szOriginator[32];
    char m_szOriginatorReference[32];
    char m_szOriginationDate[10];
    char m_szOriginationTime[8];
    uint32_t m_nTimeReferenceLow;
    uint32_t m_nTimeReferenceHigh;
    uint16_t m_nVersion;
    uint8_t m_aryUMID[64];
    int16_t m_nLoudnessValue;
    int16_t m_nLoudnessRange;
    int16_t m_nMaxTruePeakLevel;
    int16_t m_nMaxMomentaryLoudness;
    int16_t m_nMaxShortTermLoudness;
    uint8_t m_aryReserved[180];
};

#pragma pack(pop)

static_assert(sizeof(DataSize64Header) == 36 && sizeof(ChunkSize64) == 12 && sizeof(BroadcastAudioFields) == 602);

struct DataSize64Chunk
{
    DataSize64Header m_Header = {};
    std::vector<ChunkSize64> m_aryTable;
};

struct BroadcastAudioExtension
{
    BroadcastAudioFields m_Fields = {};
    std::vector<char> m_aryCodingHistory;
};
