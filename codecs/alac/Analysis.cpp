#include "codecs/alac/Analysis.h"

#include "codecs/Vectors.h"
#include "codecs/alac/ALACSpecificConfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace alac
{

namespace
{

using namespace codecs;

// Indexed by lag, from 0 to the highest order.
using Lags = std::array<double, Predictor::kMaxOrder + 1>;

// Energy per sample below which nothing more is gained.
constexpr double kEnergyFloor = 0.05;

int32_t SecondDifference(std::span<const int32_t> samples, size_t i)
{
    return samples[i] - 2 * samples[i - 1] + samples[i - 2];
}

// Zeros after the signal, as many as the widest vectors read past its end.
constexpr int kPadding = 20;

// The sums, at each lag, of the signal times itself so many values on. Each lag adds up in the same order whatever the
// width, so both widths give the same sums.
Lags CorrelateNarrow(const double* signal, int count)
{
    constexpr int kVectors = Predictor::kMaxOrder / 2 + 1;
    Doublex2 sums[kVectors] = {};
    for (int i = 0; i < count; ++i)
    {
        for (int v = 0; v < kVectors; ++v)
            sums[v] += signal[i] * Load<Doublex2>(&signal[i + 2 * v]);
    }
    return Load<Lags>(sums);
}

#ifdef __x86_64__
CODECS_BEGIN_AVX2
Lags CorrelateWide(const double* signal, int count)
{
    constexpr int kVectors = Predictor::kMaxOrder / 4 + 1;
    Doublex4 sums[kVectors] = {};
    for (int i = 0; i < count; ++i)
    {
        for (int v = 0; v < kVectors; ++v)
        {
            Doublex4 later;
            std::memcpy(&later, &signal[i + 4 * v], sizeof later);
            sums[v] += signal[i] * later;
        }
    }
    Lags lags;
    std::memcpy(lags.data(), sums, sizeof lags);
    return lags;
}
CODECS_END_AVX2
#endif

// Of the first difference under a parabolic window.
Lags Autocorrelate(std::span<const int32_t> samples, VectorWidth width)
{
    const int count = static_cast<int>(samples.size()) - 1;
    std::array<double, ALACSpecificConfig::kFrameLength + kPadding> signal;
    const double scale = 2.0 / (count + 1);
    for (int i = 0; i < count; ++i)
    {
        const double position = (i + 1) * scale - 1;
        signal[i] = (samples[i + 1] - samples[i]) * (1 - position * position);
    }
    std::fill_n(signal.begin() + count, kPadding, 0.0);
#ifdef __x86_64__
    if (width == VectorWidth::Wide)
        return CorrelateWide(signal.data(), count);
#endif
    return CorrelateNarrow(signal.data(), count);
}

struct Fit
{
    int order = Predictor::kOrderStep;
    Lags weights = {}; // Of the first difference so many samples back.
};

// Levinson-Durbin, keeping the order whose residuals and coefficients promise the fewest bits.
Fit FitDifferences(const Lags& correlation, double count)
{
    constexpr double kBitsPerOrder = 64;

    // The added noise keeps the recursion stable on silence and pure tones.
    double error = correlation[0] * (1 + 1e-10) + 0.001;
    Lags weights = {};
    Fit best;
    double fewestBits = std::numeric_limits<double>::infinity();
    for (int order = 1; order <= Predictor::kMaxOrder; ++order)
    {
        double unexplained = correlation[order];
        for (int lag = 1; lag < order; ++lag)
            unexplained -= weights[lag] * correlation[order - lag];
        const double reflection = unexplained / error;
        if (!(std::abs(reflection) < 1))
            break;

        const Lags previous = weights;
        for (int lag = 1; lag < order; ++lag)
            weights[lag] -= reflection * previous[order - lag];
        weights[order] = reflection;
        error *= 1 - reflection * reflection;
        if (order % Predictor::kOrderStep != 0)
            continue;

        const double bits = count / 2 * std::log2(error / count + kEnergyFloor) + kBitsPerOrder * order;
        if (bits < fewestBits)
        {
            fewestBits = bits;
            best = {order, weights};
        }
    }
    return best;
}

// Takes the largest shift that is safe, because adaptation mostly harms a good fit and a large shift slows it.
Predictor Quantize(const Fit& fit, unsigned width)
{
    constexpr int kMaxShift = 15;
    // Leaves room in 16 bits for a packet's worth of adaptation.
    constexpr double kMaxCoefficient = 28000;

    std::array<double, Predictor::kMaxOrder> exact = {};
    double largest = 0;
    for (int j = 0; j < fit.order; ++j)
    {
        exact[j] = fit.weights[j + 1] + (j == 0 ? 1 : -fit.weights[j]);
        largest = std::max(largest, std::abs(exact[j]));
    }

    // Decoders differ in how the sum overflows; up to 32 - width that only touches bits they discard.
    Predictor predictor{fit.order, std::min(kMaxShift, 32 - static_cast<int>(width))};
    while (predictor.shift > 1 && largest * (1 << predictor.shift) > kMaxCoefficient)
        --predictor.shift;

    double carried = 0;
    for (int j = 0; j < fit.order; ++j)
    {
        carried += exact[j] * (1 << predictor.shift);
        predictor.coefficients[j] =
            static_cast<int16_t>(std::lround(std::clamp(carried, -kMaxCoefficient, kMaxCoefficient)));
        carried -= predictor.coefficients[j];
    }
    return predictor;
}

} // namespace

int ChooseMixWeight(std::span<const int32_t> left, std::span<const int32_t> right)
{
    double rightEnergy = 0;
    double sideEnergy = 0;
    double cross = 0;
    for (size_t i = 2; i < left.size(); i += 2)
    {
        const double r = SecondDifference(right, i);
        const double side = SecondDifference(left, i) - r;
        rightEnergy += r * r;
        sideEnergy += side * side;
        cross += r * side;
    }

    constexpr int kFullWeight = 1 << kMixShift;
    const double floor = kEnergyFloor * static_cast<double>(left.size());
    const auto mixedEnergy = [&](int weight) {
        const double share = static_cast<double>(weight) / kFullWeight;
        return rightEnergy + 2 * share * cross + share * share * sideEnergy + floor;
    };

    int best = 0;
    double lowestCost = mixedEnergy(kFullWeight) * mixedEnergy(0);
    for (int weight = 1; weight <= kFullWeight; ++weight)
    {
        const double cost = mixedEnergy(weight) * (sideEnergy + floor);
        if (cost < lowestCost)
        {
            lowestCost = cost;
            best = weight;
        }
    }
    return best;
}

bool IsQuiet(std::span<const int32_t> samples)
{
    constexpr uint64_t kQuietMean = 512;
    uint64_t total = 0;
    for (size_t i = 2; i < samples.size(); ++i)
        total += static_cast<uint32_t>(std::abs(SecondDifference(samples, i)));
    return total < kQuietMean * samples.size();
}

Predictor FitPredictor(std::span<const int32_t> samples, unsigned width, VectorWidth vectors)
{
    return Quantize(FitDifferences(Autocorrelate(samples, vectors), static_cast<double>(samples.size())), width);
}

} // namespace alac
