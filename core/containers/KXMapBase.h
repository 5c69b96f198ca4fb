#pragma once

#include <cstdint>
#include <memory>

class CBlockDataContainer;

struct MAP_BUCKET_BASE
{
    MAP_BUCKET_BASE* m_pNext = nullptr;
};

// A place in a map's iteration. It tests false at the end.
struct KXPOSITION
{
    int m_nChain = 0;
    MAP_BUCKET_BASE* m_pBucket = nullptr;

    explicit operator bool() const { return m_pBucket != nullptr; }
};

// A chained hash table. Entries never move, and are visited in the order of the chains, which saved texts depend on.
class KXMapBase
{
public:
    // The table is made at once for a count of 1 or more, otherwise with the first entry.
    explicit KXMapBase(int count = 0);
    KXMapBase(const KXMapBase&) = delete;
    KXMapBase& operator=(const KXMapBase&) = delete;
    virtual ~KXMapBase();

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    int GetChainCount() const { return m_nChains; }
    void RemoveAll();

    void SetHashSize(int count, bool withSpare = true);
    static bool MapGetNeedsRehash(int newCount, int chains);
    static constexpr int kDefaultBlockSize = 0x10000;
    // Empties the map. From then on its entries come from blocks of that size and are only reclaimed by RemoveAll.
    void SetUseBlockDataContainer(bool use, int blockSize = kDefaultBlockSize);

    KXPOSITION GetStartPosition() const;
    void IncrementPosition(KXPOSITION& position) const;

protected:
    virtual void DestroyBucketBase(MAP_BUCKET_BASE* bucket) = 0;
    virtual int HashIndexBase(MAP_BUCKET_BASE* bucket) const = 0;
    virtual int GetBucketBytes() const = 0;

    int GetChainIndex(uint32_t hash) const { return static_cast<int>(hash % static_cast<uint32_t>(m_nChains)); }
    // The link to the first bucket of a hash's chain; null while there is no table.
    MAP_BUCKET_BASE** GetChain(uint32_t hash) const { return m_nChains ? &m_pChains[GetChainIndex(hash)] : nullptr; }
    // Grows the table for one more entry, so that Link cannot fail.
    void PrepareToLink();
    void Link(MAP_BUCKET_BASE* bucket, uint32_t hash);
    MAP_BUCKET_BASE* Unlink(MAP_BUCKET_BASE** link);
    void* AllocateBucket();
    void FreeBucket(void* bucket);

private:
    KXPOSITION GetFirstPositionFrom(int chain) const;

    int m_nCount = 0;
    int m_nChains = 0;
    std::unique_ptr<CBlockDataContainer> m_pBlocks;
    std::unique_ptr<MAP_BUCKET_BASE*[]> m_pChains;
};
