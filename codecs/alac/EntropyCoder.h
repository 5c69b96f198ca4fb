#pragma once

#include "codecs/alac/BitWriter.h"

#include <span>

namespace alac
{

// Scales the stream's history rate, in quarters.
constexpr unsigned kHistoryFactor = 4;

// Writes one channel's residuals of `width` bits in the adaptive Golomb code. False, with nothing to keep, for the one
// pattern that decoders read differently: a residual of 32768 right after a run of zeros.
[[nodiscard]] bool WriteResiduals(BitWriter& output, std::span<const int32_t> residuals, unsigned width);

} // namespace alac
