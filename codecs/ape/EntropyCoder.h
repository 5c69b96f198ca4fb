#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace APE
{

// Range-codes the residuals of one frame, appending to a buffer.
class EntropyCoder
{
public:
    explicit EntropyCoder(std::vector<uint8_t>& output);

    // A batch of one signal, or of two in turn when there is a second.
    void Encode(std::span<const int32_t> first, const int32_t* second);
    void Finish();

private:
    static constexpr uint32_t kInitialSum = 16384;

    void Emit(size_t count);

    std::vector<uint8_t>& m_aryOutput;
    std::array<uint32_t, 2> m_arySums = {kInitialSum, kInitialSum}; // Per signal, 32 times its recent magnitude.
    uint32_t m_nRange;
    std::vector<uint32_t> m_aryOffsets; // For each byte to come, what the interval's start gained there.
};

} // namespace APE
