#pragma once

#include "codecs/ape/APECompress.h"

#include <cstdio>
#include <md5.h>
#include <span>
#include <vector>

namespace APE
{

constexpr uint32_t GetBlocksPerFrame(int level)
{
    return level == kLevelExtraHigh ? 294912 : 73728;
}

// The container: descriptor, header and seek table, which are filled in last, then the frames.
class FileWriter
{
public:
    FileWriter(const WaveFormat& format, int level, int64_t maxAudioBytes);

    Status Open(const char* path);
    Status AddFrame(std::span<const uint8_t> frame, uint32_t blocks);
    Status Finish();

private:
    struct Closer
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    uint64_t GetFrameDataOffset() const;
    std::vector<uint8_t> MakeDescriptor(std::span<const uint8_t> digest) const;
    std::vector<uint8_t> MakeHeaderAndSeekTable() const;
    bool WriteFrameData(std::span<const uint8_t> bytes);
    bool Write(std::span<const uint8_t> bytes);

    WaveFormat m_Format;
    int m_nLevel;
    std::vector<uint32_t> m_arySeekTable;
    uint32_t m_nFrames = 0;
    uint32_t m_nLastFrameBlocks = 0;
    uint64_t m_nFrameDataBytes = 0;
    std::vector<uint8_t> m_aryUnwritten; // Frame data short of a whole word.
    MD5_CTX m_Digest;
    std::unique_ptr<std::FILE, Closer> m_pFile;
};

} // namespace APE
