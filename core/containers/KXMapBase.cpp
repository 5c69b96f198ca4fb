#include "core/containers/KXMapBase.h"

#include "core/containers/CBlockDataContainer.h"

namespace
{

constexpr int kMinChains = 7;
constexpr int kMaxChains = (1 << 30) - 1;
constexpr int64_t kPercentWithSpare = 120;
constexpr KXPOSITION kEnd{-1, nullptr};

} // namespace

KXMapBase::KXMapBase(int count)
{
    if (count >= 1)
        SetHashSize(0);
}

KXMapBase::~KXMapBase() = default;

void KXMapBase::RemoveAll()
{
    if (IsEmpty())
        return;
    // Each bucket is unlinked first, so that a value's destructor finds the map in order.
    for (int chain = 0; chain < m_nChains; chain++)
    {
        while (m_pChains[chain])
            DestroyBucketBase(Unlink(&m_pChains[chain]));
    }
    if (m_pBlocks)
        m_pBlocks->Empty(/*freeAll=*/false);
}

void KXMapBase::SetHashSize(int count, bool withSpare)
{
    const int64_t wanted = withSpare ? count * kPercentWithSpare / 100 : count;
    int chains = kMinChains;
    while (chains < wanted && chains < kMaxChains)
        chains = chains * 2 + 1;

    const auto oldChains = std::exchange(m_pChains, std::make_unique<MAP_BUCKET_BASE*[]>(chains));
    const int oldCount = std::exchange(m_nChains, chains);
    for (int chain = 0; chain < oldCount; chain++)
    {
        for (MAP_BUCKET_BASE* bucket = oldChains[chain]; bucket;)
        {
            MAP_BUCKET_BASE*& head = m_pChains[HashIndexBase(bucket)];
            MAP_BUCKET_BASE* next = std::exchange(bucket->m_pNext, head);
            head = std::exchange(bucket, next);
        }
    }
}

bool KXMapBase::MapGetNeedsRehash(int newCount, int chains)
{
    return chains < 1 || newCount > int64_t{chains} * 2 + 2;
}

void KXMapBase::SetUseBlockDataContainer(bool use, int blockSize)
{
    RemoveAll();
    if (!use)
        m_pBlocks.reset();
    else if (!m_pBlocks)
        m_pBlocks = std::make_unique<CBlockDataContainer>(blockSize, GetBucketBytes());
}

KXPOSITION KXMapBase::GetFirstPositionFrom(int chain) const
{
    for (; chain < m_nChains; chain++)
    {
        if (m_pChains[chain])
            return {chain, m_pChains[chain]};
    }
    return kEnd;
}

KXPOSITION KXMapBase::GetStartPosition() const
{
    return IsEmpty() ? KXPOSITION() : GetFirstPositionFrom(0);
}

void KXMapBase::IncrementPosition(KXPOSITION& position) const
{
    if (!position)
        position = kEnd;
    else if (position.m_pBucket->m_pNext)
        position.m_pBucket = position.m_pBucket->m_pNext;
    else
        position = GetFirstPositionFrom(position.m_nChain + 1);
}

void KXMapBase::PrepareToLink()
{
    if (MapGetNeedsRehash(m_nCount + 1, m_nChains))
        SetHashSize(m_nCount + 1, /*withSpare=*/false);
}

void KXMapBase::Link(MAP_BUCKET_BASE* bucket, uint32_t hash)
{
    MAP_BUCKET_BASE** link = &m_pChains[GetChainIndex(hash)];
    while (*link)
        link = &(*link)->m_pNext;
    *link = bucket;
    m_nCount++;
}

MAP_BUCKET_BASE* KXMapBase::Unlink(MAP_BUCKET_BASE** link)
{
    m_nCount--;
    return std::exchange(*link, (*link)->m_pNext);
}

void* KXMapBase::AllocateBucket()
{
    return m_pBlocks ? m_pBlocks->AddBinary(nullptr, GetBucketBytes()) : operator new(GetBucketBytes());
}

void KXMapBase::FreeBucket(void* bucket)
{
    if (!m_pBlocks)
        operator delete(bucket);
}
