#pragma once

#include <cstdint>
#include <span>

namespace APE
{

// The checksum of ZIP and PNG.
uint32_t Crc32(std::span<const uint8_t> bytes);

} // namespace APE
