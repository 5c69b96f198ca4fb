#pragma once

#include <cstddef>
#include <cstdint>

// An unsigned number stored most significant byte first, without alignment. Reads and assigns like the number.
template <typename T>
class ALACBigEndian
{
public:
    constexpr ALACBigEndian(T value = 0)
    {
        for (size_t i = 0; i < sizeof(T); ++i)
            m_aryBytes[i] = static_cast<uint8_t>(value >> 8 * (sizeof(T) - 1 - i));
    }

    constexpr operator T() const
    {
        T value = 0;
        for (const uint8_t byte : m_aryBytes)
            value = static_cast<T>(value << 8 | byte);
        return value;
    }

private:
    uint8_t m_aryBytes[sizeof(T)] = {};
};

// What a decoder needs to know of an Apple Lossless stream, byte for byte as a file holds it.
struct ALACSpecificConfig
{
    static constexpr uint32_t kFrameLength = 4096;
    static constexpr uint8_t kHistoryRate = 40;
    static constexpr uint8_t kInitialHistory = 10;
    static constexpr uint8_t kRiceLimit = 14;
    static constexpr uint16_t kMaxRun = 255;

    ALACBigEndian<uint32_t> frameLength = kFrameLength;
    uint8_t compatibleVersion = 0;
    uint8_t bitDepth = 0;
    uint8_t pb = kHistoryRate;
    uint8_t mb = kInitialHistory;
    uint8_t kb = kRiceLimit;
    uint8_t channels = 0;
    ALACBigEndian<uint16_t> maxRun = kMaxRun;
    ALACBigEndian<uint32_t> maxFrameBytes;  // 0 when unknown.
    ALACBigEndian<uint32_t> averageBitRate; // 0 when unknown.
    ALACBigEndian<uint32_t> sampleRate;
};
static_assert(sizeof(ALACSpecificConfig) == 24);
