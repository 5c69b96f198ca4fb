#include "host/player/CInputProcessor.h"

#include <cmath>
#include <cstdint>

namespace
{

// Above full scale, because resampling uncovers the peaks that lie between the samples of a loud recording.
// At half gain it is still below 0.58, up to which the DSD modulator stays clean.
constexpr double kCeiling = 1.15;

} // namespace

void CInputProcessor::LimitAndScale(double* samples, int frames, double gain) const
{
    const int64_t count = int64_t{frames} * m_nChannels;
    for (int64_t i = 0; i < count; ++i)
    {
        double sample = samples[i];
        if (!(std::abs(sample) <= kCeiling)) [[unlikely]]
            sample = std::isnan(sample) ? 0 : std::copysign(kCeiling, sample);
        samples[i] = sample * gain;
    }
}
