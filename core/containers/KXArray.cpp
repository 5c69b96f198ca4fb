#include "core/containers/KXArray.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kGrowthSteps[] = {4, 64, 256, 1024, 4096, 16384, 65536};
constexpr int kLastStep = std::end(kGrowthSteps)[-1];

} // namespace

int KXArrayBase::NewAllocationSize(int count) const
{
    if (m_nGrowBy < 1 && count <= kLastStep)
        return *std::ranges::lower_bound(kGrowthSteps, count);
    const int64_t size = m_nGrowBy < 1 ? int64_t{count} + kLastStep : (int64_t{count} / m_nGrowBy + 1) * m_nGrowBy;
    return static_cast<int>(std::min<int64_t>(size, INT_MAX));
}

void KXArrayBase::GrowAllocatedHelper(void*& storage, size_t elementSize, int count, bool exact, bool keep,
                                      Relocator relocate)
{
    if (count <= m_nAllocated)
        return;
    const int allocated = exact ? count : NewAllocationSize(count);
    const size_t bytes = allocated * elementSize;

    // realloc moves a large block without copying it, which keeps the fixed steps of a large array cheap.
    const bool resize = keep && !relocate;
    void* grown = bytes > UINT32_MAX ? nullptr : std::realloc(resize ? storage : nullptr, bytes);
    if (!grown)
        throw std::bad_alloc();
    if (!resize)
    {
        if (keep)
            relocate(grown, storage, m_nCount);
        std::free(storage);
    }
    storage = grown;
    m_nAllocated = allocated;
}

void KXArrayBase::FreeStorage(void* storage)
{
    std::free(storage);
    m_nAllocated = 0;
}
