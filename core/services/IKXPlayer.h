#pragma once

#include "core/services/IKXApps.h"

class CAudioFormat;
class IKXAudioPlayerDSPCore;

// Receives what a format converter makes.
class IKXAudioPlayerFormatConverterOutput
{
public:
    // Interleaved frames of the output format. The receiver may change them; they are gone after the call.
    virtual void Insert(double* samples, int frames) = 0;
    // The most frames that one Insert may bring; below 1, the receiver takes no more and the converter's call fails.
    virtual int GetMaximumInsertBlocks() = 0;

protected:
    ~IKXAudioPlayerFormatConverterOutput() = default;
};

// Conditions interleaved samples in place. Full scale is 1.
class IKXAudioPlayerInputProcessor
{
public:
    static constexpr int kGainType = -10000;

    virtual ~IKXAudioPlayerInputProcessor() = default;

    virtual void SetGain(double gain) = 0;

    // The size of a frame, 1 at first. A converter that is given the processor sets it.
    virtual void SetChannels(int channels) = 0;

    // Replaces what is not a number by silence and cuts off what is over range.
    virtual void Limit(double* samples, int frames) = 0;

    // Limits, bends what is left above full scale smoothly towards it, then applies the gain.
    virtual void Process(double* samples, int frames) = 0;
};

// Resamples PCM to 64-bit floating point. Everything is delivered on the caller's thread, before the call returns.
class IKXAudioPlayerFormatConverter
{
public:
    virtual ~IKXAudioPlayerFormatConverter() = default;

    // The input is 8 to 32-bit integer or floating point, the output 64-bit floating point with as many channels.
    // The processor, if any, limits the input; applying its gain is left to the receiver. Both outlive the converter.
    virtual bool Initialize(const CAudioFormat& input, const CAudioFormat& output,
                            IKXAudioPlayerFormatConverterOutput* receiver, IKXAudioPlayerInputProcessor* processor) = 0;

    virtual bool Convert(const void* data, int frames) = 0;

    // Ends the stream, with `deliver` after handing over what the filter still holds. Another stream may follow.
    virtual bool EndOfInput(bool deliver) = 0;
};
