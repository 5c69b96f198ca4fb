#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The three chunk headers at the start of a DSF file, as they are stored.
struct DSFHeader
{
    // The samples come in blocks of so many bytes, one of each channel in turn.
    static constexpr uint32_t kBlockBytes = 4096;

    struct
    {
        char id[4] = {'D', 'S', 'D', ' '};
        uint64_t size = 28;
        uint64_t fileSize = 0;
        uint64_t metadataOffset = 0;
    } file;

    struct
    {
        char id[4] = {'f', 'm', 't', ' '};
        uint64_t size = 52;
        uint32_t version = 1;
        uint32_t formatID = 0; // Raw DSD.
        uint32_t channelType = 0;
        uint32_t channels = 0;
        uint32_t sampleRate = 0;
        uint32_t bitsPerSample = 1; // Also means that a byte's first bit is its lowest.
        uint64_t sampleCount = 0;
        uint32_t blockBytes = kBlockBytes;
        uint32_t reserved = 0;
    } format;

    struct
    {
        char id[4] = {'d', 'a', 't', 'a'};
        uint64_t size = 0;
    } data;
};

#pragma pack(pop)

static_assert(sizeof(DSFHeader) == 92);
