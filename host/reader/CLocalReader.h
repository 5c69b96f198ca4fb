#pragma once

#include "host/reader/CReaderBase.h"

#include <string>

// A stream over a local file, pipe or device. It has no buffer, so a write that fails says so at once.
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

    const std::string m_strPath;
    int m_nDescriptor = -1;
    bool m_bStreaming = false;

    // Through which Close wakes a Read that waits for a pipe. Made with the first pipe and kept to the end.
    std::atomic<int> m_nWakeEvent = -1;
};
