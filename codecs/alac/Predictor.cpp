#include "codecs/alac/Predictor.h"

#include "codecs/Samples.h"
#include "codecs/Vectors.h"
#include "codecs/alac/ALACSpecificConfig.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace alac
{

namespace
{

using namespace codecs;

int32_t Wrap(uint32_t value, unsigned width)
{
    return static_cast<int32_t>(value << (32 - width)) >> (32 - width);
}

// `sum` is that of the coefficients times the differences, modulo 2^32.
int32_t Residual(int32_t aboveBase, uint32_t sum, int shift, unsigned width)
{
    const int32_t prediction = static_cast<int32_t>(sum + (1u << (shift - 1))) >> shift;
    return Wrap(static_cast<uint32_t>(aboveBase) - static_cast<uint32_t>(prediction), width);
}

// The predictor works on the last `Order` samples less the one before them. It adapts from the oldest on, until the
// steps taken would have used up the residual.
template <int Order>
void PredictWide(const Predictor& predictor, std::span<const int32_t> samples, unsigned width, int32_t* residuals)
{
    const int shift = predictor.shift;
    int32_t weights[Order];
    std::reverse_copy(predictor.coefficients.begin(), predictor.coefficients.begin() + Order, weights);

    for (size_t i = Order + 1; i < samples.size(); ++i)
    {
        const int32_t* window = &samples[i - Order];
        const int32_t base = window[-1];
        uint32_t sum = 0;
        for (int j = 0; j < Order; ++j)
            sum += static_cast<uint32_t>(weights[j]) * static_cast<uint32_t>(window[j] - base);
        const int32_t residual = residuals[i] = Residual(samples[i] - base, sum, shift, width);

        const int32_t direction = Sign(residual);
        const int32_t roundUp = residual < 0 ? (1 << shift) - 1 : 0;
        int32_t budget = std::abs(residual);
        for (int j = 0; j < Order && budget > 0; ++j)
        {
            const int32_t difference = window[j] - base;
            weights[j] += direction * Sign(difference);
            budget -= (j + 1) * ((std::abs(difference) + roundUp) >> shift);
        }
    }
}

// Below this shift the steps of one adaptation can add up to more than 16 bits.
constexpr int kMinNarrowShift = 8;
constexpr int32_t kNarrowMax = std::numeric_limits<int16_t>::max();

// Whether every difference that a predictor of this order meets has 16 bits. Nearly all music passes.
bool HasNarrowDifferences(std::span<const int32_t> samples, size_t order)
{
    constexpr size_t kStride = 32;
    for (size_t start = 0; start < samples.size(); start += kStride)
    {
        int32_t low = samples[start];
        int32_t high = low;
        for (const int32_t sample : samples.subspan(start, std::min(kStride + order, samples.size() - start)))
        {
            low = std::min(low, sample);
            high = std::max(high, sample);
        }
        if (high - low > kNarrowMax)
            return false;
    }
    return true;
}

// For each lane, `total` and the lanes before it added up. `total` then takes in all of them.
Int16x8 SumsBefore(Int16x8 values, Int16x8& total)
{
    Int16x8 sums = values + ShiftLanesUp<1>(values);
    sums += ShiftLanesUp<2>(sums);
    sums += ShiftLanesUp<4>(sums) + total;
    total = __builtin_shufflevector(sums, sums, 7, 7, 7, 7, 7, 7, 7, 7);
    return sums - values;
}

// The same as PredictWide, eight taps at a time and without a branch. Lanes past the order see a difference of zero.
template <int Order>
void PredictNarrow(const Predictor& predictor, std::span<const int32_t> samples, unsigned width, int32_t* residuals)
{
    constexpr int kVectors = (Order + kInt16Lanes - 1) / kInt16Lanes;
    const int shift = predictor.shift;

    std::array<int16_t, ALACSpecificConfig::kFrameLength + kInt16Lanes> lowHalves = {};
    std::copy(samples.begin(), samples.end(), lowHalves.begin());

    Int16x8 weights[kVectors] = {};
    Int16x8 ranks[kVectors] = {};
    for (int j = 0; j < Order; ++j)
    {
        weights[j / kInt16Lanes][j % kInt16Lanes] = predictor.coefficients[Order - 1 - j];
        ranks[j / kInt16Lanes][j % kInt16Lanes] = static_cast<int16_t>(j + 1);
    }

    for (size_t i = Order + 1; i < samples.size(); ++i)
    {
        const int16_t* window = &lowHalves[i - Order];
        Int16x8 differences[kVectors];
        UInt32x4 products = {};
        for (int v = 0; v < kVectors; ++v)
        {
            differences[v] = WrappingSubtract(Load<Int16x8>(window + v * kInt16Lanes), Int16x8{} + window[-1]);
            differences[v] &= ranks[v] != 0;
            products += MultiplyPairs(weights[v], differences[v]);
        }
        const int32_t residual = residuals[i] =
            Residual(samples[i] - samples[i - Order - 1], Sum(products), shift, width);

        // What either sign would spend is worked out while the residual is still on its way.
        const Int16x8 budget = Int16x8{} + static_cast<int16_t>(std::clamp(residual, -kNarrowMax, kNarrowMax));
        Int16x8 spentIfPositive = {};
        Int16x8 spentIfNegative = {};
        for (int v = 0; v < kVectors; ++v)
        {
            const Int16x8 difference = differences[v];
            const Int16x8 negatedSize = difference < -difference ? difference : -difference;
            const Int16x8 sign = (difference < 0) - (difference > 0);
            weights[v] += sign & (budget > SumsBefore(ranks[v] * (-negatedSize >> shift), spentIfPositive));
            weights[v] -= sign & (budget < SumsBefore(ranks[v] * (negatedSize >> shift), spentIfNegative));
        }
    }
}

template <int Order>
void Predict(const Predictor& predictor, std::span<const int32_t> samples, unsigned width, int32_t* residuals)
{
    if (predictor.shift >= kMinNarrowShift && HasNarrowDifferences(samples, Order))
        PredictNarrow<Order>(predictor, samples, width, residuals);
    else
        PredictWide<Order>(predictor, samples, width, residuals);
}

} // namespace

void ComputeResiduals(const Predictor& predictor, std::span<const int32_t> samples, unsigned width, int32_t* residuals)
{
    residuals[0] = samples[0];
    for (size_t i = 1; i < std::min<size_t>(predictor.order + 1, samples.size()); ++i)
        residuals[i] = Wrap(static_cast<uint32_t>(samples[i] - samples[i - 1]), width);

    constexpr decltype(&Predict<4>) kByOrder[] = {Predict<4>, Predict<8>, Predict<12>, Predict<16>};
    kByOrder[predictor.order / Predictor::kOrderStep - 1](predictor, samples, width, residuals);
}

} // namespace alac
