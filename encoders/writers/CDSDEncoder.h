#pragma once

#include "audio/CAudioFormat.h"
#include "codecs/OrderedPipeline.h"
#include "core/app/KXRandom.h"
#include "core/containers/KXBuffer.h"
#include "core/containers/KXPtr.h"
#include "core/services/IKXPlayer.h"
#include "encoders/writers/DSDModulator.h"

#include <functional>
#include <memory>
#include <vector>

constexpr int kDSD64Rate = 64 * 44100;
constexpr int kDSD128Rate = 2 * kDSD64Rate;
constexpr int kDSD256Rate = 4 * kDSD64Rate;
constexpr int kDSD512Rate = 8 * kDSD64Rate;

// Turns interleaved PCM into 1-bit DSD at half its amplitude, resampling through the host's player library.
class CDSDEncoder final : public IKXAudioPlayerFormatConverterOutput
{
public:
    static constexpr GUID kDSDSubformat = {
        0xB3B3761C, 0x48C9, 0x46AE, {0xB8, 0x63, 0x67, 0x6D, 0xF6, 0x06, 0x1D, 0xB5}};
    static constexpr GUID kPackedSubformat = {
        0x759FB349, 0xE701, 0x4AFB, {0x92, 0x76, 0xA2, 0xDD, 0xD8, 0x75, 0x35, 0xD5}};

    // Below this the resampler's own buffers grow beyond what a run may hold, far more than such input is worth.
    static constexpr uint32_t kLowestInputRate = 100;

    CDSDEncoder() = default;
    CDSDEncoder(const CDSDEncoder&) = delete;
    CDSDEncoder& operator=(const CDSDEncoder&) = delete;

    // Called once. False for a rate other than the four above, input that is not PCM or is below 100 Hz, or without the
    // player library.
    bool Initialize(const CAudioFormat& input, int dsdRate, bool packedOutput);

    // `last` also brings out what the resampler still holds. The samples are modulated in chunks of a bounded size as
    // the resampler delivers them, so that no input rate makes a run hold more; by the return every byte is in the
    // output, less what the drain took. Once samples were lost, or the application quits, every call is false.
    bool Encode(const unsigned char* data, int frames, bool last);
    // The same with m_bufInput, brought to that many frames, as the data.
    bool Encode(int frames, bool last);

    // Called on the caller's thread, during Encode, each time bytes have come into the output: it takes from the
    // output and answers false to stop. Without one, the output grows until the owner takes from it.
    void SetDrain(std::function<bool()> drain) { m_Drain = std::move(drain); }

    // Up to so many threads modulate, a share of the pairs of channels each, while the caller's thread resamples and
    // drains; with fewer than two, none: the caller's thread does it all. The bytes are the same. After Initialize.
    void SetWorkerCount(int count);
    size_t GetWorkerCount() const { return m_nWorkers; }

    void Insert(double* samples, int frames) override;
    // None once the run has failed, which ends the converter's call.
    int GetMaximumInsertBlocks() override { return m_bHealthy ? INT32_MAX : 0; }

    CAudioFormat m_InputFormat;
    CAudioFormat m_IntermediateFormat;
    CAudioFormat m_DSDFormat;
    CAudioFormat m_PackedFormat; // Its tag is 0 when the packed output is off.

    // The output, of which the owner removes what it has taken: one byte of each channel in turn, the first bit on
    // top; or, packed, two such bytes to a double.
    KXBuffer m_bufDSD;
    KXBuffer m_bufPacked;

    KXRandom m_Random;

private:
    // The frames of one modulation, the generator before them and the bytes of each group of channels.
    struct Chunk
    {
        std::vector<double> samples;
        int64_t frames = 0;
        KXRandom random{0};
        std::vector<std::vector<uint8_t>> groups;
        size_t lanesDone = 0;
    };
    // A lane modulates every chunk for the groups whose number leaves its own when divided by the lanes, so that a
    // channel's chunks follow one another on one thread.
    struct LaneJob
    {
        std::shared_ptr<Chunk> chunk;
    };
    using Lane = codecs::OrderedPipeline<LaneJob>;

    bool GetIsPacked() const { return m_PackedFormat.wFormatTag != 0; }
    void SetFormats(const CAudioFormat& input, int dsdRate, bool packedOutput);
    void MakeLanes(size_t lanes, bool threaded);
    bool Pack();
    // The frames that the modulator may take now.
    int64_t GetReadyFrames() const;
    // Gives so many frames from the front of m_bufIntermediate to the lanes.
    bool Dispatch(int64_t frames);
    // Has every chunk given modulated and in the output.
    bool Flush();
    // Appends a chunk that every lane has modulated to the output, and drains it.
    bool Emit(const Chunk& chunk);

    KXBuffer m_bufInput;
    KXBuffer m_bufIntermediate; // Less than a chunk.
    int m_nRatio = 0;           // DSD bits per intermediate sample.
    // The members go in the reverse of this order: the records and the buffers outlive the converter, which may still
    // deliver into Insert until it is released, and the lanes, which modulate with them until they end.
    std::unique_ptr<DSDChannelState[]> m_pChannelStates;
    KXPtr<IKXAudioPlayerInputProcessor> m_pInputProcessor;
    KXPtr<IKXAudioPlayerFormatConverter> m_pFormatConverter;
    bool m_bHealthy = false;
    std::function<bool()> m_Drain;
    size_t m_nWorkers = 0;
    // Last, so that no worker outlives what it works on.
    std::vector<std::unique_ptr<Lane>> m_aryLanes;
};
