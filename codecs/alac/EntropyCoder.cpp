/*
 * Codes residuals with a Golomb parameter that follows their recent size. Each residual is folded
 * to an unsigned number, written by PutGolomb and fed into `history`, which sets the next
 * parameter; when `history` falls low, a count of the zeros that follow is written too. A decoder
 * has to repeat these updates exactly to stay in step.
 */
#include "codecs/alac/EntropyCoder.h"

#include "codecs/alac/ALACSpecificConfig.h"

#include <algorithm>

namespace alac
{

namespace
{

constexpr unsigned kEscapePrefix = 9;
constexpr unsigned kRunWidth = 16;
constexpr unsigned kHistoryShift = 9;
constexpr uint32_t kHistoryRate = ALACSpecificConfig::kHistoryRate * kHistoryFactor / 4;
constexpr uint32_t kHistoryLimit = 0xFFFF;
constexpr uint32_t kRunThreshold = 128;

unsigned Log2(uint32_t value)
{
    return 31 - std::countl_zero(value | 1);
}

uint32_t Ones(unsigned count)
{
    return (1u << count) - 1;
}

inline void PutGolomb(BitWriter& writer, uint32_t value, unsigned k, unsigned escapeWidth)
{
    const uint32_t quotient = value / Ones(k);
    const uint32_t remainder = value % Ones(k);
    if (quotient >= kEscapePrefix) [[unlikely]]
        return writer.Put(uint64_t{Ones(kEscapePrefix)} << escapeWidth | value, kEscapePrefix + escapeWidth);

    // The divisor is 2^k - 1, so k must be at least 1. A zero remainder takes k zero bits; any
    // other is stored plus one after a zero bit, so it is at least 2 and the two cases stay
    // distinct. With k = 2, 9 becomes 11100 and 10 becomes 111010.
    const unsigned hasRemainder = remainder != 0;
    const unsigned tailBits = k + hasRemainder;
    writer.Put(Ones(quotient) << tailBits | (remainder + hasRemainder), quotient + tailBits);
}

} // namespace

bool WriteResiduals(BitWriter& output, std::span<const int32_t> residuals, unsigned width)
{
    // A copy stays in registers; the caller's might be changed by any byte written.
    BitWriter writer = output;
    uint32_t history = ALACSpecificConfig::kInitialHistory;
    uint32_t afterRun = 0;
    for (auto next = residuals.begin(); next != residuals.end();)
    {
        const int32_t residual = *next++;
        // Interleaves the signs: 0, -1, 1, -2 become 0, 1, 2, 3.
        const auto folded = static_cast<uint32_t>(residual << 1 ^ residual >> 31);
        // `history` settles near 512 times the mean folded value, so a mean of 5 gives Log2(5 + 3)
        // = 3. The added 3 keeps k at 1 or more.
        const unsigned k = std::min<unsigned>(Log2((history >> kHistoryShift) + 3), ALACSpecificConfig::kRiceLimit);
        // The value after a run cannot be zero, or the run would have included it, so it is coded
        // one lower.
        PutGolomb(writer, folded - afterRun, k, width);

        if (folded <= kHistoryLimit)
            history += kHistoryRate * folded - (kHistoryRate * history >> kHistoryShift);
        else if (folded - afterRun > kHistoryLimit)
            history = kHistoryLimit;
        else
            return false;

        afterRun = 0;
        // The count is written even when it is 0. From the initial history of 10, a first residual
        // of 1 folds to 2 and gives 10 + 80 = 90, so a count follows.
        if (history < kRunThreshold && next != residuals.end())
        {
            const auto runEnd = std::find_if(next, residuals.end(), [](int32_t value) { return value != 0; });
            PutGolomb(writer, static_cast<uint32_t>(runEnd - next), 7 - Log2(history) + (history + 16) / 64, kRunWidth);
            next = runEnd;
            history = 0;
            afterRun = 1;
        }
    }
    // The caller's writer moves only on success.
    output = writer;
    return true;
}

} // namespace alac
