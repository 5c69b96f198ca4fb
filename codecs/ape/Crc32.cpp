/*
 * Computes a CRC sixteen bytes at a time through tables built at compile time, then takes the
 * remaining bytes one by one.
 */
#include "codecs/ape/Crc32.h"

#include <array>

namespace APE
{

namespace
{

constexpr uint32_t kPolynomial = 0xEDB88320;
constexpr size_t kSlices = 16;

// Table n holds what a byte contributes when n more bytes follow it.
constexpr auto kTables = [] {
    std::array<std::array<uint32_t, 256>, kSlices> tables = {};
    for (uint32_t byte = 0; byte < 256; ++byte)
    {
        uint32_t crc = byte;
        // The crc carries over from table to table, so each adds the effect of one more zero byte.
        for (auto& table : tables)
        {
            for (int bit = 0; bit < 8; ++bit)
                crc = crc >> 1 ^ (crc & 1) * kPolynomial;
            table[byte] = crc;
        }
    }
    return tables;
}();

} // namespace

uint32_t Crc32(std::span<const uint8_t> bytes)
{
    uint32_t crc = ~0u;
    for (; bytes.size() >= kSlices; bytes = bytes.subspan(kSlices))
    {
        uint32_t next = 0;
        // The old crc meets just the first four bytes: by then the shifts have emptied it.
        for (size_t i = 0; i < kSlices; ++i, crc >>= 8)
            next ^= kTables[kSlices - 1 - i][(bytes[i] ^ crc) & 0xFF];
        crc = next;
    }
    for (const uint8_t byte : bytes)
        crc = crc >> 8 ^ kTables[0][(byte ^ crc) & 0xFF];
    return ~crc;
}

} // namespace APE
