#pragma once

#include "host/reader/CReaderBase.h"

#include <string>
#include <vector>

// A stream over a local file, pipe or device. It writes through no buffer, so a write that fails says so at once. Small
// reads of a file take their bytes from a read-ahead, through which a walk over many small pieces, such as chunk
// headers, costs few system calls; a write, and a seek back, let go of it.
class CLocalReader final : public CReaderBase
{
public:
    explicit CLocalReader(std::string path) : m_strPath(std::move(path)) {}
    ~CLocalReader() override;

    bool Create() override;
    bool Open() override;
    bool Close() override;
    int Read(void* buffer, int bytes) override;
    int Write(const void* data, int bytes) override;
    long long GetSize() override;
    long long GetPosition() override { return Seek(0, SeekCurrent); }
    long long Seek(long long offset, int origin) override;
    bool GetIsOpen() override;
    void SetTimeout(int) override {}
    void SetPostData(const void*, int) override {}
    bool GetIsStreaming() override { return m_bStreaming; }
    bool SetEndOfFile() override;

private:
    bool OpenWith(int flags);
    bool CloseDescriptor();
    bool WaitForData();
    bool FailWithErrno();
    int TakeAhead(char* buffer, int bytes);
    long long GetAheadBytes() const { return static_cast<long long>(m_aryAhead.size() - m_nAheadTaken); }
    // Puts the descriptor where the stream is.
    bool LetGoOfAhead();

    const std::string m_strPath;
    int m_nDescriptor = -1;
    bool m_bStreaming = false;
    std::vector<char> m_aryAhead;
    size_t m_nAheadTaken = 0;
    long long m_nAheadEnd = 0; // Where the descriptor stands while there is a read-ahead.

    // Through which Close wakes a Read that waits for a pipe. Made with the first pipe and kept to the end.
    std::atomic<int> m_nWakeEvent = -1;
};
