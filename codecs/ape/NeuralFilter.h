#pragma once

#include "codecs/Vectors.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace APE
{

// A long adaptive filter that takes out of the predictor's residuals what is still predictable.
class NeuralFilter
{
public:
    virtual ~NeuralFilter() = default;

    // Replaces a batch of values by their residuals.
    virtual void Process(std::span<int32_t> values) = 0;
};

// The filters of a compression level, in the order in which they are applied. Every width gives the same residuals.
std::vector<std::unique_ptr<NeuralFilter>> CreateNeuralFilters(int level,
                                                               codecs::VectorWidth width = codecs::GetWidestVectors());

} // namespace APE
