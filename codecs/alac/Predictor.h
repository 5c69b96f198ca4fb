#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace alac
{

// A channel's linear predictor at the start of a packet. Coder and decoder adapt it alike with every sample.
struct Predictor
{
    static constexpr int kOrderStep = 4;
    static constexpr int kMaxOrder = 16;

    int order = kOrderStep; // A multiple of kOrderStep.
    int shift = 1;
    std::array<int16_t, kMaxOrder> coefficients = {}; // Newest sample first, scaled by 2^shift.
};

// Fills as many residuals as there are samples. Both have `width` bits.
void ComputeResiduals(const Predictor& predictor, std::span<const int32_t> samples, unsigned width, int32_t* residuals);

} // namespace alac
