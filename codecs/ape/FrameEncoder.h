#pragma once

#include "codecs/ape/APECompress.h"

#include <span>
#include <vector>

namespace APE
{

// Replaces `frame` by the compressed form of one or more whole blocks. Frames do not depend on each other.
void EncodeFrame(std::span<const uint8_t> pcm, const WaveFormat& format, int level, std::vector<uint8_t>& frame);

} // namespace APE
