#pragma once

#include "core/containers/KXArray.h"

#include <cstdint>

struct CBlockDataContainerItem;

// Carves small records out of large blocks. They live until the container is emptied. Records are packed without gaps
// from a maximally aligned start, so they are aligned as far as the sizes of all of them are.
class CBlockDataContainer
{
public:
    // A block with less than minimumFree bytes left is given up once a record has not fitted.
    explicit CBlockDataContainer(int64_t blockSize, int64_t minimumFree = 0, int64_t extraBytes = 0);
    CBlockDataContainer(const CBlockDataContainer&) = delete;
    CBlockDataContainer& operator=(const CBlockDataContainer&) = delete;
    virtual ~CBlockDataContainer();

    // A record of `size` bytes: a copy of the data, or uninitialised when that is null.
    void* AddBinary(const void* data, int64_t size);
    CBlockDataContainerItem* AllocateBlock(int64_t size);
    // Frees the blocks, or rewinds them for reuse.
    void Empty(bool freeAll);

private:
    CBlockDataContainerItem* FindOpenBlock(int64_t size);

    int64_t m_nBlockSize;
    int64_t m_nMinimumFree;
    int64_t m_nExtraBytes;
    KXPointerArray<CBlockDataContainerItem> m_aryOpenBlocks;
    KXPointerArray<CBlockDataContainerItem> m_aryFullBlocks;
};
