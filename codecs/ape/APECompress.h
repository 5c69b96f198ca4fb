#pragma once

#include <cstdint>
#include <memory>

// Writes Monkey's Audio files of version 3990.
namespace APE
{

enum class Status
{
    Ok,
    BadFormat,
    BadLevel,
    BadState,
    OpenFailed,
    WriteFailed,
    TooLarge
};

constexpr int kLevelFast = 1000;
constexpr int kLevelNormal = 2000;
constexpr int kLevelHigh = 3000;
constexpr int kLevelExtraHigh = 4000;
bool IsValidLevel(int level);

constexpr int64_t kUnknownAudioBytes = -1;

// Only integer PCM of 8, 16 or 24 bits in one or two channels is taken, laid out as in a WAVE file.
struct WaveFormat
{
    static constexpr uint16_t kIntegerPCM = 1;

    uint16_t formatTag = kIntegerPCM;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;

    // A block is one sample of every channel.
    uint32_t GetBlockBytes() const { return channels * (bitsPerSample / 8u); }
};

// After a failure of AddData, it and Finish answer the same until the next Start.
class IAPECompress
{
public:
    virtual ~IAPECompress() = default;

    // Creates the file, unless format or level is refused. The seek table is sized for `maxAudioBytes`.
    [[nodiscard]] virtual Status Start(const char* path, const WaveFormat& format, int64_t maxAudioBytes,
                                       int level) = 0;

    // The data may end anywhere, also inside a sample.
    [[nodiscard]] virtual Status AddData(const uint8_t* data, int64_t bytes) = 0;

    // Completes and closes the file. An incomplete last block is dropped.
    [[nodiscard]] virtual Status Finish() = 0;
};

// Frames are compressed on a worker thread for each of so many processors, and on the caller's thread when it is 1.
// The file is the same whatever the number.
std::unique_ptr<IAPECompress> CreateIAPECompress(int processors = 1);

} // namespace APE
