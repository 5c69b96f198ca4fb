#pragma once

#include "codecs/Vectors.h"
#include "codecs/alac/Predictor.h"

// The choices that the format leaves to the encoder. They decide a packet's size, never its correctness.
namespace alac
{

// A pair is coded as right + weight * (left - right) / 2^kMixShift and left - right; with weight 0, as it is.
constexpr int kMixShift = 2;
int ChooseMixWeight(std::span<const int32_t> left, std::span<const int32_t> right);

// Whether the low byte of 24-bit samples is predictable enough to be compressed with the rest.
bool IsQuiet(std::span<const int32_t> samples);

// Takes a packet's worth of samples at most, of `width` bits. Every width of vector gives the same predictor.
Predictor FitPredictor(std::span<const int32_t> samples, unsigned width,
                       codecs::VectorWidth vectors = codecs::GetWidestVectors());

} // namespace alac
