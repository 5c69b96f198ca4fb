#pragma once

#include <string>

namespace test
{

enum class Signal
{
    Music,
    Quiet,
    Silence,
    IdenticalChannels,
    Noise,
    Square,
    Clicks // Of every size up to full scale, in the last channel, amid silence.
};

constexpr Signal kSignals[] = {Signal::Music, Signal::Quiet,  Signal::Silence, Signal::IdenticalChannels,
                               Signal::Noise, Signal::Square, Signal::Clicks};

// Interleaved PCM as WAVE has it: 8 bits are unsigned, and 20 fill the top of three bytes.
std::string MakePcm(Signal signal, int bits, int channels, size_t frames);

// What ffmpeg makes of a file, in the same form. Any complaint of the decoder throws.
std::string DecodePcm(const std::string& path, int bits);

} // namespace test
