#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace alac
{

// Writes fields most significant bit first; the rest of the last byte is zero. Assigning an earlier copy takes back
// what was written since.
class BitWriter
{
public:
    // How far past the last field the buffer must reach.
    static constexpr size_t kSlackBytes = sizeof(uint64_t);

    explicit BitWriter(uint8_t* buffer) : m_pStart(buffer), m_pNext(buffer) {}

    // Takes 1 to 56 bits, and a value that fits them.
    void Put(uint64_t value, unsigned bits)
    {
        m_nPending = m_nPending << bits | value;
        m_nPendingBits += bits;
        uint64_t word = m_nPending << (64 - m_nPendingBits);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        std::memcpy(m_pNext, &word, sizeof word);
        m_pNext += m_nPendingBits / 8;
        m_nPendingBits %= 8;
    }

    void PutLowBits(int32_t value, unsigned bits)
    {
        Put(static_cast<uint32_t>(value) & ((uint64_t{1} << bits) - 1), bits);
    }

    size_t GetBitCount() const { return static_cast<size_t>(m_pNext - m_pStart) * 8 + m_nPendingBits; }

private:
    uint8_t* m_pStart;
    uint8_t* m_pNext;
    uint64_t m_nPending = 0;
    unsigned m_nPendingBits = 0;
};

} // namespace alac
