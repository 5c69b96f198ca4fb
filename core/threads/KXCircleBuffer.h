#pragma once

#include <atomic>

// A ring of bytes that one thread fills and another empties, without a lock.
// Nothing checks for room: callers stay within `GetFreeBytes` and `GetPendingBytes`.
class KXCircleBufferBase
{
public:
    // The two spans that receive `count` bytes, which become pending with `AddDirectFinish`.
    virtual void AddDirectStart(int count, void*& first, int& firstCount, void*& second, int& secondCount);
    virtual void AddDirectFinish(int count);
    virtual ~KXCircleBufferBase() = default;

    void Add(const void* data, int count);
    int Get(unsigned char* destination, int count, bool consume);

    int GetPendingBytes() const
    {
        const int pending = m_nWrite.load(std::memory_order_acquire) - m_nRead.load(std::memory_order_acquire);
        return pending < 0 ? pending + m_nCapacity : pending;
    }

    // One byte always stays empty, so that equal positions mean an empty ring.
    int GetFreeBytes() const { return m_nCapacity - 1 - GetPendingBytes(); }

protected:
    KXCircleBufferBase(unsigned char* data, int capacity) : m_nCapacity(capacity), m_pData(data) {}

    int Advance(int position, int count) const;

    const int m_nCapacity;
    std::atomic<int> m_nRead = 0;
    std::atomic<int> m_nWrite = 0;
    unsigned char* const m_pData;
};

class KXMemoryCircleBuffer final : public KXCircleBufferBase
{
public:
    // With `extra` exactly `size` bytes can be pending, otherwise one less.
    KXMemoryCircleBuffer(int size, bool extra);
    ~KXMemoryCircleBuffer() override;
};
