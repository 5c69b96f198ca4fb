#include "host/player/CInputProcessor.h"

#include <cmath>
#include <cstdint>

namespace
{

// Above full scale, because resampling uncovers the peaks that lie between the samples of a loud recording.
constexpr double kCeiling = 1.15;

// What lies above full scale after resampling is bent smoothly below this: at half gain the DSD modulator stays stable
// there whatever the signal, a constant level included, which it is not far above.
constexpr double kProcessedCeiling = 1.04;
constexpr double kKneeRange = kProcessedCeiling - 1;

double Cut(double sample)
{
    if (std::abs(sample) <= kCeiling) [[likely]]
        return sample;
    return std::isnan(sample) ? 0 : std::copysign(kCeiling, sample);
}

} // namespace

void CInputProcessor::Limit(double* samples, int frames)
{
    const int64_t count = int64_t{frames} * m_nChannels;
    for (int64_t i = 0; i < count; ++i)
        samples[i] = Cut(samples[i]);
}

void CInputProcessor::Process(double* samples, int frames)
{
    const int64_t count = int64_t{frames} * m_nChannels;
    for (int64_t i = 0; i < count; ++i)
    {
        double sample = Cut(samples[i]);
        // The bend starts with the slope of the straight line, so that it adds no edge of its own.
        if (std::abs(sample) > 1) [[unlikely]]
            sample = std::copysign(1 + kKneeRange * std::tanh((std::abs(sample) - 1) / kKneeRange), sample);
        samples[i] = sample * m_dGain;
    }
}
