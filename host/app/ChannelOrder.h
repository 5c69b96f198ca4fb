#pragma once

#include "audio/WaveFormat.h"

#include <span>

// Puts whole frames from WAVE's order of channels into that of Apple Lossless, which begins with the centre.
void ReorderForAppleLossless(std::span<uint8_t> frames, const tWAVEFORMATEX& format, uint32_t channelMask);
