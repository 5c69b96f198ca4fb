/*
 * Declares a converter between two audio formats that keeps its resampler, its sample buffers and
 * plain pointers to a receiver and a processor as members, so that they last from one call to the
 * next.
 */
#pragma once

#include "audio/CAudioFormat.h"
#include "core/services/IKXPlayer.h"

#include <memory>
#include <soxr.h>
#include <vector>

class CFormatConverter final : public IKXAudioPlayerFormatConverter
{
public:
    bool Initialize(const CAudioFormat& input, const CAudioFormat& output,
                    IKXAudioPlayerFormatConverterOutput* receiver, IKXAudioPlayerInputProcessor* processor) override;
    bool Convert(const void* data, int frames) override;
    bool EndOfInput(bool deliver) override;

private:
    void ReadSamples(const uint8_t* data, int frames);
    bool Resample(const double* samples, size_t frames);

    CAudioFormat m_InputFormat;
    IKXAudioPlayerFormatConverterOutput* m_pReceiver = nullptr;
    IKXAudioPlayerInputProcessor* m_pProcessor = nullptr;
    /* The deleter is a function pointer, so it has to be given even while there is no resampler;
       unique_ptr skips it for null. */
    std::unique_ptr<soxr, decltype(&soxr_delete)> m_pResampler{nullptr, soxr_delete};
    std::vector<int32_t> m_aryIntegers;
    std::vector<double> m_aryInput;
    std::vector<double> m_aryOutput;
};
