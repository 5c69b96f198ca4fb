/*
 * Declares a stream that can only be read forward, with libcurl's handles and the state that its
 * callbacks share with Open and Read. Options and post data take effect in Open, so they have to
 * be set before it. Closing is final, since nothing lowers the flag again.
 */
#pragma once

#include "host/reader/CCurlLibrary.h"
#include "host/reader/CReaderBase.h"

#include <functional>
#include <string>
#include <string_view>

// A stream over the answer to one HTTP or HTTPS request. The transfer advances only inside Open and Read.
class CHttpReader final : public CReaderBase
{
public:
    CHttpReader(const CCurlLibrary& curl, std::string url);
    ~CHttpReader() override;

    bool Create() override { return false; }
    bool Open() override;
    bool Close() override;
    int Read(void* buffer, int bytes) override;
    int Write(const void*, int) override { return 0; }
    long long GetSize() override { return m_nSize; }
    long long GetPosition() override { return m_nPosition; }
    long long Seek(long long offset, int origin) override;
    bool GetIsOpen() override { return m_bOpened && !m_bClosed; }
    void SetTimeout(int milliseconds) override { m_nTimeoutMS = milliseconds; }
    void SetPostData(const void* data, int bytes) override;
    bool GetIsStreaming() override { return true; }
    bool SetEndOfFile() override { return false; }

private:
    static constexpr int kDefaultTimeoutMS = 20000;

    template <class T>
    bool Set(CURLoption option, T value)
    {
        // easy_setopt is variadic and converts nothing, so the value must already have the type
        // that the option expects: 1L, not 1, for a long.
        return m_Curl.easy_setopt(m_pTransfer, option, value) == CURLE_OK;
    }

    bool ConfigureSafety();
    void ConfigureRequest();
    void RecordAnswer();
    void EndTransfer();
    bool RunUntil(const std::function<bool()>& reached);
    long long GetBytesExchanged() const;
    long GetStatus() const;
    void AddHeaderLine(std::string_view line);
    // Static, because libcurl takes plain function pointers; the reader arrives as the last
    // argument.
    static size_t s_OnHeader(char* data, size_t, size_t bytes, void* reader);
    static size_t s_OnBody(char* data, size_t, size_t bytes, void* reader);

    const CCurlLibrary& m_Curl;
    const std::string m_strURL;
    std::string m_strPostData;
    int m_nTimeoutMS = kDefaultTimeoutMS;

    // Lives as long as the reader, so Close can wake it whether or not there is a transfer.
    CURLM* const m_pMulti;
    CURL* m_pTransfer = nullptr;
    curl_slist* m_pRequestHeaders = nullptr;
    bool m_bOpened = false;
    bool m_bFinished = false;

    std::string m_strHeaders;
    std::string m_strContentEncoding;
    bool m_bHasLocation = false;
    bool m_bHeadersComplete = false;

    std::string m_strReceived;
    // How many bytes at the front of m_strReceived Read has already handed out.
    size_t m_nConsumed = 0;
    long long m_nSize = -1;
    long long m_nPosition = 0;
};
