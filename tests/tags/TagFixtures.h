#pragma once

#include "core/services/IKXReader.h"
#include "core/text/KXString.h"
#include "tags/Bytes.h"
#include "tags/CWAVInfo.h"
#include "tests/support/Host.h"
#include "tests/support/Process.h"

#include <gmock/gmock.h>
#include <string>
#include <vector>

namespace test
{

using namespace std::string_literals;

std::string Little(uint64_t value, int bytes);
std::string Big(uint64_t value, int bytes);
std::string Synchsafe(size_t value);
std::string Noise(size_t bytes);

KXBuffer ToBuffer(std::string_view bytes);
std::string ToString(const KXBuffer& buffer);

// `formatFlags` is the second flag byte.
std::string Frame(int version, std::string_view id, std::string_view body, int formatFlags = 0);
std::string Tag(int version, std::string_view frames, size_t padding = 0, int flags = 0);

// With its pad byte.
std::string Chunk(std::string_view id, std::string_view body);
std::string FormatFields(int tag, int channels, int rate, int bits);
std::string CDFormatChunk();
std::string Riff(std::string_view chunks);

// `chunks` should hold DataChunk64 of `dataBytes` bytes; `spare` follows the fixed part of the ds64 chunk.
std::string Rf64(std::string_view chunks, uint64_t dataBytes, std::string_view spare = {}, int tableLength = 0);
std::string DataChunk64(std::string_view audio);

// A real file that counts what is read, and fails on demand.
class WatchedStream : public IKXReader
{
public:
    explicit WatchedStream(const std::string& path);

    int Read(void* buffer, int bytes) override;
    int Write(const void* data, int bytes) override;
    bool GetIsStreaming() override { return m_bStreaming; }

    bool Create() override { return m_pFile->Create(); }
    bool Open() override { return m_pFile->Open(); }
    bool Close() override { return m_pFile->Close(); }
    long long GetSize() override { return m_pFile->GetSize(); }
    long long GetPosition() override { return m_pFile->GetPosition(); }
    long long Seek(long long offset, int origin) override { return m_pFile->Seek(offset, origin); }
    bool SetEndOfFile() override { return m_pFile->SetEndOfFile(); }
    bool GetIsOpen() override { return m_pFile->GetIsOpen(); }
    bool GetIsClosed() override { return m_pFile->GetIsClosed(); }
    KXXString GetInfo(const wchar_t* name) override { return m_pFile->GetInfo(name); }
    void SetTimeout(int) override {}
    void SetPostData(const void*, int) override {}
    void SetParameters(const wchar_t*) override {}
    void SetOption(const wchar_t*, const wchar_t*) override {}

    // The write with this number, counted from 0, does only half its work.
    int m_nFailingWrite = -1;
    long long m_nUnreadableFrom = LLONG_MAX;
    long long m_nDiskBytes = LLONG_MAX;
    bool m_bStreaming = false;

    int m_nWrites = 0;
    long long m_nBytesRead = 0;
    long long m_nBytesWritten = 0;

private:
    KXReaderPtr m_pFile;
};

// A host, and a path for the WAVE file under test.
class WaveTest : public testing::Test
{
protected:
    int Open(CWAVInfo& wave, bool onlyPCM = true, bool allChunks = true) const;
    int OpenBytes(CWAVInfo& wave, std::string_view bytes, bool onlyPCM = true, bool allChunks = true) const;

    // The field in UTF-8, or "(none)".
    static std::string Field(CWAVInfo& wave, const wchar_t* name);
    static std::string ReadAudio(CWAVInfo& wave);

    // Such as "fmt |data|id3 ".
    static std::string ChunkOrder(const CWAVInfo& wave);

    Host m_Host;
    TempFolder m_Folder;
    const std::string m_strPath = m_Folder / "song.wav";
};

} // namespace test
