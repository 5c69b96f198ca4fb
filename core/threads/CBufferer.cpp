/*
 * Passes bytes from a producer through a ring to an output that a worker thread writes. Write
 * signals m_DataReady once a batch is pending, and Thread signals m_RoomMade after taking bytes
 * out, which a producer facing a full ring waits for. Close stops the thread before it lets go of
 * the output.
 */
#include "core/threads/CBufferer.h"

#include "core/services/IKXReader.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace
{

// Small enough to stay in the processor's cache between the ring and the output.
constexpr int kLargestBatchBytes = 4 * CBuffererBase::kBatchBytes;

} // namespace

CBuffererBase::CBuffererBase(EModes mode) : m_Mode(mode), m_Ring(kRingBytes, /*extra=*/true) {}

void CBuffererBase::Write(const void* data, int count)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (count > 0)
    {
        const int room = m_Ring.GetFreeBytes();
        if (room == 0)
        {
            if (WaitForRoom())
                continue;
            m_bFailed = true;
            return;
        }

        const int piece = std::min({count, room, kLargestBatchBytes});
        m_Ring.Add(bytes, piece);
        bytes += piece;
        count -= piece;
        // With 1,000,000 bytes free, adding 20,000 leaves 48,576 + 20,000 = 68,576 pending, which
        // exceeds a batch of 65,536 and wakes the thread.
        if (kRingBytes - room + piece >= kBatchBytes && !m_DataReady.GetSignalled())
            m_DataReady.Set();
    }
}

bool CBuffererBase::WaitForRoom()
{
    // Reset comes before the ring is checked again; the other way round, a signal set in between
    // would be lost.
    m_RoomMade.Reset();
    m_DataReady.Set();
    if (m_Mode == MODE_WRITE && m_Ring.GetFreeBytes() == 0)
        WaitCheckingCancel(kNoTimeout, &m_RoomMade);
    if (m_Ring.GetFreeBytes() == 0 && GetCancel())
        WaitUntilFinished();
    return m_Ring.GetFreeBytes() > 0 || (m_Mode == MODE_WRITE && GetRunning());
}

bool CBuffererBase::Thread()
{
    if (!GetFileValid())
    {
        m_bFailed = true;
        return false;
    }

    const auto batch = std::make_unique_for_overwrite<unsigned char[]>(kLargestBatchBytes);
    for (bool last = false; !last;)
    {
        WaitCheckingCancel(kNoTimeout, &m_DataReady);
        m_DataReady.Reset();
        // Read before draining, so that the last round also writes a remainder smaller than a
        // batch.
        last = GetCancel();
        while (m_Mode == MODE_WRITE && m_Ring.GetPendingBytes() >= (last ? 1 : kBatchBytes))
        {
            const int count =
                m_Ring.Get(batch.get(), std::min(m_Ring.GetPendingBytes(), kLargestBatchBytes), /*consume=*/true);
            m_RoomMade.Set();
            errno = 0;
            if (WriteFile(batch.get(), count) != count)
            {
                // Keeps the error of the first failure; later batches are still taken out, so the
                // producer does not stall.
                if (!m_bFailed)
                    m_nError = errno;
                m_bFailed = true;
            }
        }
    }
    return !m_bFailed;
}

bool CBuffererBase::Close()
{
    Stop(kNoTimeout);
    CloseFile();
    return !m_bFailed && m_Ring.GetPendingBytes() == 0;
}

CReaderBufferer::CReaderBufferer(EModes mode, IKXReader* reader, bool owned)
    : CBuffererBase(mode), m_pReader(reader), m_bOwned(owned)
{
    // Started here, not in the base, because the thread calls the overrides of this class.
    Start();
}

CReaderBufferer::~CReaderBufferer()
{
    // The base destructor would be too late, as these overrides are gone by then.
    Close();
}

bool CReaderBufferer::GetFileValid()
{
    return m_pReader && m_pReader->GetIsOpen();
}

int CReaderBufferer::WriteFile(const void* data, int count)
{
    return m_pReader->Write(data, count);
}

void CReaderBufferer::CloseFile()
{
    if (m_bOwned)
        delete m_pReader;
    m_pReader = nullptr;
}
