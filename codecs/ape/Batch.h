#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace APE
{

// A frame passes through the stages in batches of this many blocks, small enough to stay in the processor's cache.
constexpr size_t kBatchBlocks = 1024;

// A batch of values with the `Depth` values before it, which are zero at the start of a frame.
template <typename T, size_t Depth>
class History
{
public:
    // Valid from -Depth on.
    T* GetBatch() { return m_aryValues.data() + Depth; }

    // Moves on past a batch of so many values.
    void Advance(size_t count) { std::copy_n(m_aryValues.begin() + count, Depth, m_aryValues.begin()); }

private:
    std::array<T, Depth + kBatchBlocks> m_aryValues = {};
};

} // namespace APE
