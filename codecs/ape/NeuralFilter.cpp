#include "codecs/ape/NeuralFilter.h"

#include "codecs/Samples.h"
#include "codecs/Vectors.h"
#include "codecs/ape/APECompress.h"
#include "codecs/ape/Batch.h"

#include <cstdlib>
#include <cstring>

namespace APE
{

namespace
{

using namespace codecs;

// What the filter works on: its weights, and its past inputs and steps from the first that the batch's first value
// meets. All are oldest first.
struct Batch
{
    int16_t* weights;
    const int16_t* inputs;
    const int16_t* steps;
};

namespace narrow
{
using Vector = Int16x8;
inline Vector LoadVector(const void* address)
{
    return Load<Int16x8>(address);
}
#include "codecs/ape/NeuralFilterLoop.h"
} // namespace narrow

#ifdef __x86_64__
CODECS_BEGIN_AVX2
namespace wide
{
using Vector = Int16x16;
inline Vector LoadVector(const void* address)
{
    return LoadInt16x16(address);
}
#include "codecs/ape/NeuralFilterLoop.h"
} // namespace wide
CODECS_END_AVX2
#endif

// Weights, inputs and steps are held oldest first.
template <int Taps, int Shift>
class Filter final : public NeuralFilter
{
public:
    // Shorter filters are bound by the chain from one value to the next, which wider vectors do not shorten.
    static constexpr int kFewestWideTaps = 256;

    explicit Filter(VectorWidth width) : m_Width(Taps >= kFewestWideTaps ? width : VectorWidth::Narrow) {}

    void Process(std::span<int32_t> values) override
    {
        Remember(values);
        const Batch batch{m_aryWeights.data(), m_Inputs.GetBatch() - Taps, m_Steps.GetBatch() - Taps};
#ifdef __x86_64__
        if (m_Width == VectorWidth::Wide)
            wide::Apply<Taps, Shift>(batch, values);
        else
#endif
            narrow::Apply<Taps, Shift>(batch, values);
        m_Inputs.Advance(values.size());
        m_Steps.Advance(values.size());
    }

private:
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

    VectorWidth m_Width;
    std::array<int16_t, Taps> m_aryWeights = {};
    History<int16_t, Taps> m_Inputs;
    History<int16_t, Taps> m_Steps;
    int32_t m_nAverage = 0;
};

} // namespace

std::vector<std::unique_ptr<NeuralFilter>> CreateNeuralFilters(int level, VectorWidth width)
{
    std::vector<std::unique_ptr<NeuralFilter>> filters;
    switch (level)
    {
    case kLevelNormal:
        filters.push_back(std::make_unique<Filter<16, 11>>(width));
        break;
    case kLevelHigh:
        filters.push_back(std::make_unique<Filter<64, 11>>(width));
        break;
    case kLevelExtraHigh:
        filters.push_back(std::make_unique<Filter<256, 13>>(width));
        filters.push_back(std::make_unique<Filter<32, 10>>(width));
        break;
    }
    return filters;
}

} // namespace APE
