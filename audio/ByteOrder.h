/*
 * Assembles integers from single bytes and splits them back by shifts alone, so that neither
 * alignment nor the processor's own byte order matters.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Integers at any address, in a given byte order. `Bytes` may be less than the type's size, as for 24-bit fields.

template <typename T, size_t Bytes = sizeof(T)>
constexpr T LoadLittleEndian(const uint8_t* bytes)
{
    uint64_t value = 0;
#pragma GCC unroll 8
    for (size_t i = 0; i < Bytes; ++i)
        value |= uint64_t{bytes[i]} << (8 * i);
    // No sign is extended: three bytes FF FF FF load into an int32_t as 16777215, not -1.
    return static_cast<T>(value);
}

template <typename T, size_t Bytes = sizeof(T)>
constexpr T LoadBigEndian(const uint8_t* bytes)
{
    uint64_t value = 0;
#pragma GCC unroll 8
    for (size_t i = 0; i < Bytes; ++i)
        value = value << 8 | bytes[i];
    return static_cast<T>(value);
}

template <typename T, size_t Bytes = sizeof(T)>
constexpr void StoreLittleEndian(uint8_t* bytes, T value)
{
#pragma GCC unroll 8
    for (size_t i = 0; i < Bytes; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <typename T, size_t Bytes = sizeof(T)>
constexpr void StoreBigEndian(uint8_t* bytes, T value)
{
#pragma GCC unroll 8
    // The shift falls as the address rises: 16, 8, 0 for three bytes. Bits of the value above
    // those are dropped.
    for (size_t i = 0; i < Bytes; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * (Bytes - 1 - i)));
}
