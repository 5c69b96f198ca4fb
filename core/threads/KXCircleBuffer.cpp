/*
 * Copies bytes into and out of a ring that wraps at its capacity. `Add` gets its spans from
 * `AddDirectStart`, fills them and ends with `AddDirectFinish`, which moves the write position;
 * `Get` copies out and, if asked, moves the read position. The filling side stores only `m_nWrite`
 * and the emptying side only `m_nRead`.
 */
#include "core/threads/KXCircleBuffer.h"

#include <algorithm>
#include <cstring>

int KXCircleBufferBase::Advance(int position, int count) const
{
    // Comparing with the rest up to the end avoids overflow in position + count. With capacity 8,
    // position 6 and count 3, untilEnd is 2 and the result 1; a count of 2 gives 0.
    const int untilEnd = m_nCapacity - position;
    return count < untilEnd ? position + count : count - untilEnd;
}

void KXCircleBufferBase::AddDirectStart(int count, void*& first, int& firstCount, void*& second, int& secondCount)
{
    const int position = m_nWrite.load(std::memory_order_relaxed);
    first = m_pData + position;
    firstCount = std::min(count, m_nCapacity - position);
    second = m_pData;
    secondCount = count - firstCount;
}

void KXCircleBufferBase::AddDirectFinish(int count)
{
    if (count > 0)
        m_nWrite.store(Advance(m_nWrite.load(std::memory_order_relaxed), count), std::memory_order_release);
}

void KXCircleBufferBase::Add(const void* data, int count)
{
    if (count < 1)
        return;

    void* first = nullptr;
    void* second = nullptr;
    int firstCount = 0;
    int secondCount = 0;
    AddDirectStart(count, first, firstCount, second, secondCount);
    std::memcpy(first, data, firstCount);
    if (secondCount > 0)
        std::memcpy(second, static_cast<const unsigned char*>(data) + firstCount, secondCount);
    // Must follow the copies: its release store lets a reader that sees the new position also see
    // the bytes.
    AddDirectFinish(count);
}

int KXCircleBufferBase::Get(unsigned char* destination, int count, bool consume)
{
    if (!destination || count < 1)
        return 0;

    const int position = m_nRead.load(std::memory_order_relaxed);
    const int firstCount = std::min(count, m_nCapacity - position);
    std::memcpy(destination, m_pData + position, firstCount);
    std::memcpy(destination + firstCount, m_pData, count - firstCount);
    if (consume)
        m_nRead.store(Advance(position, count), std::memory_order_release);
    return count;
}

KXMemoryCircleBuffer::KXMemoryCircleBuffer(int size, bool extra)
    : KXCircleBufferBase(new unsigned char[size + extra], size + extra)
{}

KXMemoryCircleBuffer::~KXMemoryCircleBuffer()
{
    delete[] m_pData;
}
