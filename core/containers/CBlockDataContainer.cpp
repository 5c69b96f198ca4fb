#include "core/containers/CBlockDataContainer.h"

#include <algorithm>
#include <cstddef>

// The storage follows it in the same allocation.
struct alignas(std::max_align_t) CBlockDataContainerItem
{
    int64_t m_nSize;
    int64_t m_nFree;

    void* Carve(int64_t size)
    {
        void* record = reinterpret_cast<std::byte*>(this + 1) + (m_nSize - m_nFree);
        m_nFree -= size;
        return record;
    }
};

namespace
{

// Keeps the search for room short.
constexpr int kMaxOpenBlocks = 8;

} // namespace

CBlockDataContainer::CBlockDataContainer(int64_t blockSize, int64_t minimumFree, int64_t extraBytes)
    : m_nBlockSize(blockSize), m_nMinimumFree(minimumFree), m_nExtraBytes(extraBytes)
{}

CBlockDataContainer::~CBlockDataContainer()
{
    Empty(/*freeAll=*/true);
}

CBlockDataContainerItem* CBlockDataContainer::AllocateBlock(int64_t size)
{
    size = std::max(size, m_nBlockSize);
    auto* block =
        new (operator new(sizeof(CBlockDataContainerItem) + size + m_nExtraBytes)) CBlockDataContainerItem{size, size};
    m_aryOpenBlocks.Add(block);
    return block;
}

CBlockDataContainerItem* CBlockDataContainer::FindOpenBlock(int64_t size)
{
    for (int index = 0; index < m_aryOpenBlocks.GetCount();)
    {
        CBlockDataContainerItem* block = m_aryOpenBlocks[index];
        if (block->m_nFree >= size)
            return block;
        if (index < kMaxOpenBlocks && block->m_nFree >= m_nMinimumFree)
        {
            index++;
            continue;
        }
        m_aryFullBlocks.Add(block);
        m_aryOpenBlocks.RemoveAt(index);
    }
    return nullptr;
}

void* CBlockDataContainer::AddBinary(const void* data, int64_t size)
{
    CBlockDataContainerItem* block = FindOpenBlock(size);
    void* record = (block ? block : AllocateBlock(size))->Carve(size);
    return data ? std::memcpy(record, data, size) : record;
}

void CBlockDataContainer::Empty(bool freeAll)
{
    if (freeAll)
    {
        for (auto* blocks : {&m_aryOpenBlocks, &m_aryFullBlocks})
        {
            for (CBlockDataContainerItem* block : *blocks)
                operator delete(block);
            blocks->RemoveAll();
        }
        return;
    }
    m_aryOpenBlocks.Append(m_aryFullBlocks);
    m_aryFullBlocks.RemoveAll();
    for (CBlockDataContainerItem* block : m_aryOpenBlocks)
        block->m_nFree = block->m_nSize;
}
