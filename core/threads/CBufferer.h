#pragma once

#include "core/threads/KXCircleBuffer.h"
#include "core/threads/KXThread.h"

class IKXReader;

// Writes behind its producer: `Write` copies into a ring, which a thread drains to the output in large batches.
// One thread calls `Write` and then `Close`.
class CBuffererBase : public KXThread
{
public:
    enum EModes
    {
        MODE_WRITE = 0,
        MODE_HOLD = 1, // As in any other mode, nothing is drained.
    };

    static constexpr int kRingBytes = 1 << 20;
    static constexpr int kBatchBytes = 1 << 16;

    explicit CBuffererBase(EModes mode);

    // Waits only while the ring is full. Failures are reported by `Close`.
    void Write(const void* data, int count);

    // Whether a byte has failed to reach the output, and the errno of the first write that failed (0 if none did).
    bool GetFailed() const { return m_bFailed; }
    int GetError() const { return m_nError; }

    // Drains the ring and lets go of the output. False when any byte did not reach it.
    bool Close();

protected:
    bool Thread() override;

    virtual bool GetFileValid() = 0;
    virtual int WriteFile(const void* data, int count) = 0;
    virtual void CloseFile() = 0;

private:
    bool WaitForRoom();

    const EModes m_Mode;
    KXMemoryCircleBuffer m_Ring;
    KXEvent m_DataReady;
    KXEvent m_RoomMade;
    std::atomic<bool> m_bFailed = false;
    std::atomic<int> m_nError = 0;
};

// Starts writing at once. A stream that it does not own stays open after `Close`.
class CReaderBufferer : public CBuffererBase
{
public:
    CReaderBufferer(EModes mode, IKXReader* reader, bool owned);
    ~CReaderBufferer() override;

protected:
    bool GetFileValid() override;
    int WriteFile(const void* data, int count) override;
    void CloseFile() override;

private:
    IKXReader* m_pReader;
    const bool m_bOwned;
};
