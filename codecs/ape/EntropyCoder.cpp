/*
 * Splits each residual into a quotient and a remainder by a pivot that follows the signal's recent
 * size, and narrows an interval by both. Encode notes the moves of the interval's start for a
 * batch, and Emit sums them up into bytes. Range, sums and unfinished start pass from batch to
 * batch, so batches must come in stream order, with Finish last.
 */
#include "codecs/ape/EntropyCoder.h"

#include "codecs/ape/Batch.h"

#include <bit>

namespace APE
{

namespace
{

constexpr uint32_t kFullRange = 1u << 31;
constexpr int kByteShift = 23;
constexpr uint32_t kTotal = 1 << 16;
constexpr uint32_t kEscape = 63;
constexpr size_t kMaxBytesPerValue = 12;

// The cumulative frequencies of the quotients.
constexpr auto kStarts = [] {
    std::array<uint32_t, kEscape + 2> starts = {0,     19578, 36160, 48417, 56323, 60899, 63265,
                                                64435, 64971, 65232, 65351, 65416, 65447, 65466,
                                                65476, 65482, 65485, 65488, 65490, 65491, 65492};
    // Entries not listed are zero and become 65493, 65494 and so on, up to 65536 at index 64.
    for (size_t i = 1; i < starts.size(); ++i)
        starts[i] = std::max(starts[i], starts[i - 1] + 1);
    return starts;
}();
static_assert(kStarts.back() == kTotal);

// Narrows the coder's interval. Moves of its start are only noted, at the byte they belong to, and summed up later:
// that way no branch depends on whether a byte is due.
struct Interval
{
    uint32_t range;
    uint32_t* offset;

    void Normalize()
    {
        // Shifts by whole bytes until the range is above 2^23: exactly 2^23 becomes 2^31, one byte
        // further on. Totals up to 2^16 thus leave a unit of at least 128.
        const int bits = (std::countl_zero((range - 1) | 1) - 1) & ~7;
        range <<= bits;
        offset += bits >> 3;
    }

    void Put(uint32_t start, uint32_t width, uint32_t total)
    {
        Normalize();
        const uint32_t unit = range / total;
        *offset += unit * start;
        range = unit * width;
    }
};

[[gnu::always_inline]] inline void PutResidual(Interval& interval, uint32_t& sum, int32_t residual)
{
    const auto value = static_cast<uint32_t>(-residual << 1 ^ -residual >> 31);
    // Taken before the sum changes, as a decoder knows only earlier values. A sum of 16384 gives
    // pivot 512; residual 300 then has value 599, quotient 1 and remainder 87, and the sum becomes
    // 16172.
    const uint32_t pivot = std::max(sum >> 5, 1u);
    const uint32_t quotient = value / pivot;
    const uint32_t remainder = value % pivot;
    sum += ((value + 1) >> 1) - ((sum + 16) >> 5);

    const uint32_t symbol = std::min(quotient, kEscape);
    interval.Put(kStarts[symbol], kStarts[symbol + 1] - kStarts[symbol], kTotal);
    if (symbol == kEscape) [[unlikely]]
    {
        interval.Put(quotient / kTotal, 1, kTotal);
        interval.Put(quotient % kTotal, 1, kTotal);
    }

    if (pivot < kTotal)
        return interval.Put(remainder, 1, pivot);
    // Keeps both totals within 2^16: a pivot of 100000 leaves one low bit and a total of 50001 for
    // the rest.
    const auto lowBits = std::bit_width(pivot / kTotal);
    interval.Put(remainder >> lowBits, 1, (pivot >> lowBits) + 1);
    interval.Put(remainder % (1u << lowBits), 1, 1u << lowBits);
}

} // namespace

EntropyCoder::EntropyCoder(std::vector<uint8_t>& output)
    : m_aryOutput(output), m_nRange(kFullRange), m_aryOffsets(2 * kBatchBlocks * kMaxBytesPerValue)
{
    // No carry gets past this byte.
    m_aryOutput.push_back(0);
}

void EntropyCoder::Encode(std::span<const int32_t> first, const int32_t* second)
{
    Interval interval{m_nRange, m_aryOffsets.data()};
    auto sums = m_arySums;
    for (size_t i = 0; i < first.size(); ++i)
    {
        PutResidual(interval, sums[0], first[i]);
        if (second)
            PutResidual(interval, sums[1], second[i]);
    }
    interval.Normalize();
    m_arySums = sums;
    m_nRange = interval.range;
    Emit(static_cast<size_t>(interval.offset - m_aryOffsets.data()));
}

void EntropyCoder::Finish()
{
    constexpr size_t kTrailingZeros = 3;
    // Encode leaves the range above 2^23, so the start raised by 2^23 and cut to its top byte
    // still lies inside the interval.
    m_aryOffsets[0] += 1 << kByteShift;
    Emit(1);
    m_aryOutput.resize(m_aryOutput.size() + kTrailingZeros);
}

// Turns the first offsets into bytes, and leaves the interval's start as the first offset.
void EntropyCoder::Emit(size_t count)
{
    m_aryOutput.resize(m_aryOutput.size() + count);
    uint8_t* byte = m_aryOutput.data() + m_aryOutput.size() - count;
    uint32_t* offsets = m_aryOffsets.data();
    uint32_t start = 0;
    for (size_t i = 0; i < count; ++i, ++byte)
    {
        start += offsets[i];
        *byte = static_cast<uint8_t>(start >> kByteShift);
        // Bit 31 of the start is the carry. It turns earlier bytes 12 FF into 13 00.
        uint32_t carry = start / kFullRange;
        uint8_t* earlier = byte;
        do
        {
            carry += *--earlier;
            *earlier = static_cast<uint8_t>(carry);
            carry >>= 8;
        } while (carry != 0);
        start = (start << 8) % kFullRange;
    }
    start += offsets[count];
    std::fill_n(offsets, count + 1, 0);
    offsets[0] = start;
}

} // namespace APE
