#pragma once

#include "audio/CAudioFormat.h"
#include "core/app/KXRandom.h"
#include "core/containers/KXBuffer.h"
#include "core/containers/KXPtr.h"
#include "core/services/IKXPlayer.h"
#include "encoders/writers/CDSDWorkers.h"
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

    CDSDEncoder() = default;
    CDSDEncoder(const CDSDEncoder&) = delete;
    CDSDEncoder& operator=(const CDSDEncoder&) = delete;

    // Called once. False for a rate other than the four above, input that is not PCM, or without the player library.
    bool Initialize(const CAudioFormat& input, int dsdRate, bool packedOutput);

    // `last` also brings out what the resampler still holds. Once samples were lost, every call is false.
    bool Encode(const unsigned char* data, int frames, bool last);
    // The same with m_bufInput, brought to that many frames, as the data.
    bool Encode(int frames, bool last);
    // Encode for each slice of `sliceFrames` frames in turn, each followed by `drain`, which takes from the output and
    // answers false to stop. With workers, the channels of a slice are modulated side by side, and the next slice is
    // resampled and the output drained meanwhile; the bytes are the same. Every slice was drained by the return.
    bool EncodeSlices(const unsigned char* data, int64_t frames, int sliceFrames, const std::function<bool()>& drain);

    // Up to so many threads modulate, a pair of channels each, while Encode and EncodeSlices run; with fewer than
    // two, none: the caller's thread does it all. After Initialize.
    void SetWorkerCount(int count);
    size_t GetWorkerCount() const { return m_pWorkers ? m_pWorkers->GetThreadCount() : 0; }

    void Insert(double* samples, int frames) override;
    int GetMaximumInsertBlocks() override { return INT32_MAX; }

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
    bool GetIsPacked() const { return m_PackedFormat.wFormatTag != 0; }
    void SetFormats(const CAudioFormat& input, int dsdRate, bool packedOutput);
    bool Modulate();
    bool Pack();
    bool Resample(const unsigned char* data, int frames, bool last);
    // The frames that the modulator takes now.
    int64_t GetReadyFrames() const;
    // The workers modulate the ready frames, which leave m_bufIntermediate, in a run of their own.
    bool BeginModulation();
    // Waits for the oldest run and appends its bytes to the output.
    bool EndModulation();
    uint64_t GetRunsInFlight() const { return m_nRunsBegun - m_nRunsEnded; }

    KXBuffer m_bufInput;
    KXBuffer m_bufIntermediate;
    int m_nRatio = 0; // DSD bits per intermediate sample.
    std::unique_ptr<DSDChannelState[]> m_pChannelStates;
    KXPtr<IKXAudioPlayerInputProcessor> m_pInputProcessor;
    KXPtr<IKXAudioPlayerFormatConverter> m_pFormatConverter;
    bool m_bHealthy = false;

    // A run that the workers modulate: its frames, the generator before it and each group's bytes.
    struct ModulationRun
    {
        KXBuffer samples;
        int64_t frames = 0;
        KXRandom random{0};
        std::vector<std::vector<uint8_t>> groups;
    };
    // Runs wait for the workers in a queue, so that neither a worker nor the caller waits for a moment's delay of the
    // other, nor one worker for another.
    static constexpr uint64_t kRunsInFlight = 4;
    ModulationRun m_aryRuns[kRunsInFlight];
    uint64_t m_nRunsBegun = 0;
    uint64_t m_nRunsEnded = 0;
    // Last, so that no worker outlives what it works on.
    std::unique_ptr<CDSDWorkers> m_pWorkers;
};
