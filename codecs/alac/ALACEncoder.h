#pragma once

#include "codecs/alac/ALACSpecificConfig.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace alac
{
class ElementEncoder;
}

// One side of the compressor: the PCM that goes in or the packets that come out.
struct AudioFormatDescription
{
    static constexpr uint32_t kLinearPCM = 0x6C70636D;     // "lpcm"
    static constexpr uint32_t kAppleLossless = 0x616C6163; // "alac"
    static constexpr uint32_t kSignedPackedFlags = 12;

    double sampleRate = 0;
    uint32_t formatID = 0;
    uint32_t formatFlags = 0; // kSignedPackedFlags for PCM, ALACEncoder::GetDepthFlags for packets.
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t reserved = 0;
};

// Compresses interleaved little-endian PCM to Apple Lossless packets. A 20-bit sample fills the top of three bytes.
// Channels are coded in the order given, which decoders take to be the format's own (centre first).
class ALACEncoder
{
public:
    enum class Status
    {
        Ok,
        BadFormat,
        BadLength,
        NotInitialized
    };

    static constexpr uint32_t kMaxChannels = 8;

    // The format flags of a stream of this depth: 0 for any but 16, 20, 24 and 32 bits.
    static uint32_t GetDepthFlags(int bitsPerSample);

    ALACEncoder();
    ~ALACEncoder();

    // Frames per packet, 1 to 4096 (the default). Takes effect at the next InitializeEncoder.
    void SetFrameSize(uint32_t frames) { m_nNextFrameSize = frames; }

    // Begins a stream. Refuses an unknown depth, a channel count outside 1 to 8 and a rate below 1.
    [[nodiscard]] Status InitializeEncoder(const AudioFormatDescription& output);

    // No packet of the stream is larger.
    uint32_t GetMaxPacketBytes() const;

    // Makes one packet of `*bytes` bytes of PCM and sets `*bytes` to its size; `packet` has room for GetMaxPacketBytes.
    // Takes one frame up to the frame size, and ignores an incomplete last frame. Only the last packet may be short.
    [[nodiscard]] Status Encode(const AudioFormatDescription& input, const AudioFormatDescription& output,
                                const uint8_t* pcm, uint8_t* packet, int32_t* bytes);

    // Ends the stream. The configuration and the count of bytes stay available.
    void Finish();

    // Fills every field but the average bit rate, which becomes 0.
    void GetConfig(ALACSpecificConfig& config) const { config = m_Config; }
    uint64_t GetTotalBytesGenerated() const { return m_nTotalBytesGenerated; }

private:
    uint32_t m_nNextFrameSize = ALACSpecificConfig::kFrameLength;
    ALACSpecificConfig m_Config;
    uint64_t m_nTotalBytesGenerated = 0;
    std::vector<uint8_t> m_aryScratch;
    std::unique_ptr<alac::ElementEncoder> m_pElementEncoder;
};
