#pragma once

#include "tests/support/Signals.h"

#include <cstdint>
#include <iosfwd>

namespace test
{

struct PcmFormat
{
    int bits = 16;
    int channels = 2;
    uint32_t rate = 44100;
    bool floating = false;
    bool extensible = false;

    constexpr int FrameBytes() const { return (bits + 7) / 8 * channels; }
};

std::ostream& operator<<(std::ostream& stream, const PcmFormat& format);

std::string MakePcm(const PcmFormat& format, size_t frames, Signal signal = Signal::Music);
std::string DecodePcm(const std::string& path, const PcmFormat& format);

// The bytes of a tWAVEFORMATEX, or of a WAVEFORMATEXTENSIBLE.
std::string MakeFormatRecord(const PcmFormat& format);

// The bytes of a WAVE file.
std::string MakeWave(const PcmFormat& format, std::string_view pcm);

// One of ffprobe's entries for the first stream, such as "codec_name".
std::string Probe(const std::string& path, const std::string& entry);

} // namespace test
