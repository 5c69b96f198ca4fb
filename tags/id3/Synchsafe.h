#pragma once

#include <cstdint>

// Four bytes of seven bits each, the most significant first.

constexpr uint32_t kMaxSynchsafe = (1 << 28) - 1;

constexpr uint32_t LoadSynchsafe(const uint8_t* bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 7 | (bytes[i] & 0x7F);
    return value;
}

constexpr void StoreSynchsafe(uint8_t* bytes, uint32_t value)
{
    for (int i = 3; i >= 0; --i, value >>= 7)
        bytes[i] = value & 0x7F;
}
