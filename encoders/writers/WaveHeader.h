#pragma once

#include "audio/WaveFormat.h"

// The canonical 44 bytes in front of the samples of a WAVE file.
struct WaveHeader
{
    // What the RIFF size counts besides the samples.
    static constexpr uint32_t kOverhead = 36;

    WaveHeader(const tWAVEFORMATEX& format, uint32_t dataBytes)
        : riffSize(dataBytes + kOverhead),
          formatTag(format.wFormatTag),
          channels(format.nChannels),
          sampleRate(format.nSamplesPerSec),
          bytesPerSecond(format.nAvgBytesPerSec),
          blockAlign(format.nBlockAlign),
          bitsPerSample(format.wBitsPerSample),
          dataSize(dataBytes)
    {}

    char riffId[4] = {'R', 'I', 'F', 'F'};
    uint32_t riffSize;
    char waveId[4] = {'W', 'A', 'V', 'E'};
    char formatId[4] = {'f', 'm', 't', ' '};
    uint32_t formatSize = 16;
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    char dataId[4] = {'d', 'a', 't', 'a'};
    uint32_t dataSize;
};

static_assert(sizeof(WaveHeader) == 44);
