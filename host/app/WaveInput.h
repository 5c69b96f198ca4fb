#pragma once

#include "tags/CWAVInfo.h"

#include <span>
#include <string>
#include <vector>

// The PCM of a WAVE or RF64 file, which is never written to. Whatever goes wrong throws a Failure.
class WaveInput
{
public:
    explicit WaveInput(const std::string& path);

    // In the plain form, which every encoder takes.
    const CAudioFormat& GetFormat() const { return m_Format; }
    uint32_t GetChannelMask() const { return m_Wave.GetStoredFormat().dwChannelMask; }
    int64_t GetBytes() const { return m_nFrames * m_Format.nBlockAlign; }
    double GetSeconds() const { return static_cast<double>(m_nFrames) / m_Format.nSamplesPerSec; }
    bool GetIsTruncated() const { return m_Wave.GetIsTruncated(); }

    // "24-bit integer, 2 channels, 96000 Hz".
    std::string DescribeFormat() const;

    // The next whole frames, valid until the next call; empty at the end.
    std::span<uint8_t> Read();
    int GetPercentRead() const { return m_nFrames > 0 ? static_cast<int>(m_nPosition * 100 / m_nFrames) : 100; }

private:
    std::string m_strPath;
    CWAVInfo m_Wave;
    CAudioFormat m_Format;
    int64_t m_nFrames = 0;
    int64_t m_nPosition = 0;
    std::vector<uint8_t> m_aryBuffer;
};
