#include "codecs/ape/NeuralFilter.h"

#include "codecs/Samples.h"
#include "codecs/Vectors.h"
#include "codecs/ape/APECompress.h"
#include "codecs/ape/Batch.h"

#include <cstdlib>

namespace APE
{

namespace
{

using namespace codecs;

// Weights, inputs and steps are held oldest first.
template <int Taps, int Shift>
class Filter final : public NeuralFilter
{
public:
    void Process(std::span<int32_t> values) override
    {
        Remember(values);
        const int16_t* inputs = m_Inputs.GetBatch() - Taps;
        const int16_t* steps = m_Steps.GetBatch() - Taps;
        auto weights = m_aryWeights;

        UInt32x4 products = {};
        for (int v = 0; v < kVectors; ++v)
            products += MultiplyPairs(weights[v], Load<Int16x8>(inputs + v * kInt16Lanes));

        for (int32_t& value : values)
        {
            value -= static_cast<int32_t>(Sum(products) + (1u << (Shift - 1))) >> Shift;

            // One pass over the weights adapts them to this value and applies them for the next.
            const Int16x8 direction = Int16x8{} + static_cast<int16_t>(Sign(value));
            products = UInt32x4{};
            ++inputs;
#pragma GCC unroll 8
            for (int v = 0; v < kVectors; ++v)
            {
                Int16x8 step = Load<Int16x8>(steps + v * kInt16Lanes);
                if (v == kVectors - 1)
                    step *= kNewestStepScales;
                weights[v] = WrappingAdd(weights[v], step * direction);
                products += MultiplyPairs(weights[v], Load<Int16x8>(inputs + v * kInt16Lanes));
            }
            ++steps;
        }

        m_aryWeights = weights;
        m_Inputs.Advance(values.size());
        m_Steps.Advance(values.size());
    }

private:
    static constexpr int kVectors = Taps / kInt16Lanes;

    // A step is halved three times as it ages. It is stored at its final size and scaled up while it is young.
    static constexpr Int16x8 kNewestStepScales = {2, 2, 2, 2, 2, 2, 4, 8};

    // Inputs and steps do not depend on the filter's output, so the whole batch is prepared ahead.
    void Remember(std::span<const int32_t> values)
    {
        int32_t average = m_nAverage;
        for (size_t i = 0; i < values.size(); ++i)
        {
            const int32_t size = std::abs(values[i]);
            const int32_t step = 1 << ((size > 3 * average) + (3 * size > 4 * average));
            m_Steps.GetBatch()[i] = static_cast<int16_t>(Sign(values[i]) * step);
            m_Inputs.GetBatch()[i] = static_cast<int16_t>(std::clamp(values[i], INT16_MIN, INT16_MAX));
            average += (size - average) / 16;
        }
        m_nAverage = average;
    }

    std::array<Int16x8, kVectors> m_aryWeights = {};
    History<int16_t, Taps> m_Inputs;
    History<int16_t, Taps> m_Steps;
    int32_t m_nAverage = 0;
};

} // namespace

std::vector<std::unique_ptr<NeuralFilter>> CreateNeuralFilters(int level)
{
    std::vector<std::unique_ptr<NeuralFilter>> filters;
    switch (level)
    {
    case kLevelNormal:
        filters.push_back(std::make_unique<Filter<16, 11>>());
        break;
    case kLevelHigh:
        filters.push_back(std::make_unique<Filter<64, 11>>());
        break;
    case kLevelExtraHigh:
        filters.push_back(std::make_unique<Filter<256, 13>>());
        filters.push_back(std::make_unique<Filter<32, 10>>());
        break;
    }
    return filters;
}

} // namespace APE
