/*
 * Runs one HTTP request through a libcurl multi handle and offers the body as a stream. Open sets
 * up the transfer and drives it until the final headers are in; Read drives it further whenever
 * its buffer is empty. Both do so through RunUntil, inside which libcurl calls s_OnHeader and
 * s_OnBody to fill the strings that the condition looks at. Close comes from another thread if
 * need be: it raises a flag, wakes the poll and then waits for the lock.
 */
#include "host/reader/CHttpReader.h"

#include "core/containers/KXStringArray.h"

#include <chrono>
#include <cstdlib>
#include <strings.h>
#include <utility>

namespace
{

constexpr long kMaxRedirects = 10;
// Limits the header text kept for one answer; s_OnHeader aborts the transfer beyond it.
constexpr size_t kMaxHeaderBytes = 1 << 20;
constexpr int kLongestPollMS = 1000;

// The values are the first digit of the status, as GetStatusClass computes it.
enum EStatusClasses
{
    StatusInformation = 1,
    StatusSuccess,
    StatusRedirect,
};

long GetStatusClass(long status)
{
    // 404 gives 4, and 0, which stands for no answer yet, gives 0 and so matches no class.
    return status / 100;
}

std::string_view Trim(std::string_view text)
{
    // Line ends count as blanks, so the bare line end that closes a block of headers becomes
    // empty, which AddHeaderLine relies on.
    constexpr const char* kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    return first == text.npos ? "" : text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

} // namespace

CHttpReader::CHttpReader(const CCurlLibrary& curl, std::string url)
    : m_Curl(curl), m_strURL(std::move(url)), m_pMulti(curl.multi_init())
{}

CHttpReader::~CHttpReader()
{
    // The transfer has to leave the multi handle before that is destroyed.
    EndTransfer();
    m_Curl.multi_cleanup(m_pMulti);
}

void CHttpReader::SetPostData(const void* data, int bytes)
{
    // The bytes are copied, so the caller's buffer need not last until Open. Null or a count of
    // zero or less clears the data.
    m_strPostData = data && bytes > 0 ? std::string(static_cast<const char*>(data), bytes) : std::string();
}

bool CHttpReader::Open()
{
    const std::lock_guard lock(m_Mutex);
    // One reader makes one request: once there is a transfer, even a failed one, a further Open
    // only tells whether the stream is open.
    if (m_bClosed || m_pTransfer)
        return GetIsOpen();

    m_pTransfer = m_Curl.easy_init();
    if (!m_pTransfer || !ConfigureSafety())
        return Fail("The request cannot be set up");
    ConfigureRequest();
    if (m_Curl.multi_add_handle(m_pMulti, m_pTransfer) != CURLM_OK)
        return Fail("The request cannot be set up");

    const bool answered = RunUntil([this] { return m_bHeadersComplete; });
    // Recorded before the status is judged, so that the headers and status of a refused request
    // can still be asked for.
    RecordAnswer();
    if (answered && GetStatusClass(GetStatus()) != StatusSuccess)
        return Fail(("The server answered with status " + std::to_string(GetStatus())).c_str());
    m_bOpened = answered;
    return m_bOpened;
}

// Certificates and host names are verified by default.
bool CHttpReader::ConfigureSafety()
{
    // The usual way to name other trusted certificates, which libcurl leaves to its user.
    if (const char* certificates = std::getenv("SSL_CERT_FILE"); certificates && *certificates)
        Set(CURLOPT_CAINFO, certificates);

    const char* protocols = GetIsOptionOn(kOptionHttpsOnly) ? "https" : "http,https";
    // Redirects have a protocol list of their own; without it, an answer over https could lead on
    // to plain http despite the option.
    return Set(CURLOPT_PROTOCOLS_STR, protocols) && Set(CURLOPT_REDIR_PROTOCOLS_STR, protocols) &&
           Set(CURLOPT_MAXREDIRS, kMaxRedirects);
}

void CHttpReader::ConfigureRequest()
{
    Set(CURLOPT_URL, m_strURL.c_str());
    Set(CURLOPT_USERAGENT, "Orvane");
    // Keeps libcurl from using signals, which would affect the whole process and its other
    // threads.
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_FOLLOWLOCATION, 1L);
    // A proxy's reply to CONNECT ends in an empty line too, which AddHeaderLine could take for the
    // end of the answer's headers.
    Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    Set(CURLOPT_HEADERFUNCTION, &s_OnHeader);
    Set(CURLOPT_HEADERDATA, this);
    Set(CURLOPT_WRITEFUNCTION, &s_OnBody);
    Set(CURLOPT_WRITEDATA, this);

    const KXString type = GetOption(kOptionRequestType);
    if (type.IsEqual(L"HEAD", /*caseSensitive=*/false))
        Set(CURLOPT_NOBODY, 1L);
    else if (type.IsEqual(L"POST", /*caseSensitive=*/false) || (type.IsEmpty() && !m_strPostData.empty()))
    {
        // The size goes first, because COPYPOSTFIELDS copies that many bytes at once; without it,
        // the data would end at its first zero byte.
        Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_strPostData.size()));
        Set(CURLOPT_COPYPOSTFIELDS, m_strPostData.data());
    }

    // A start of 500 asks for "500-", everything from byte 500 on. libcurl copies the string, so a
    // temporary will do.
    if (const long long start = GetOption(kOptionRangeStart).GetInt64(); start > 0)
        Set(CURLOPT_RANGE, (std::to_string(start) + "-").c_str());

    KXStringArray lines;
    lines.InitFromList(GetOption(kOptionHeaders), L"\n", /*trim=*/true, /*emptyGivesNothing=*/true);
    for (const KXString& line : lines)
        m_pRequestHeaders = m_Curl.slist_append(m_pRequestHeaders, KXStringUTF8(line));
    // libcurl keeps only the pointer to this list, so it is freed in EndTransfer, after the
    // handle.
    Set(CURLOPT_HTTPHEADER, m_pRequestHeaders);
}

void CHttpReader::RecordAnswer()
{
    const char* location = nullptr;
    m_Curl.easy_getinfo(m_pTransfer, CURLINFO_EFFECTIVE_URL, &location);
    SetInfo(kInfoLocation, location ? location : "");
    SetInfo(kInfoAllHeaders, m_strHeaders.c_str());
    SetInfo(kInfoContentEncoding, m_strContentEncoding.c_str());
    if (GetStatus() != 0)
        SetInfo(kInfoStatusCode, std::to_string(GetStatus()).c_str());

    // Stays at -1 when the server does not announce a length.
    curl_off_t size = -1;
    m_Curl.easy_getinfo(m_pTransfer, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    m_nSize = size;
}

bool CHttpReader::Close()
{
    // The flag goes up before the wake-up, so that the woken RunUntil sees it. Taking the lock
    // first would wait for the very Read that is to be interrupted.
    m_bClosed = true;
    m_Curl.multi_wakeup(m_pMulti);
    const std::lock_guard lock(m_Mutex);
    EndTransfer();
    return true;
}

void CHttpReader::EndTransfer()
{
    if (!m_pTransfer)
        return;
    // The order matters: out of the multi handle, then the handle itself, then the header list it
    // refers to. The exchanged nulls make a second call harmless.
    m_Curl.multi_remove_handle(m_pMulti, m_pTransfer);
    m_Curl.easy_cleanup(std::exchange(m_pTransfer, nullptr));
    m_Curl.slist_free_all(std::exchange(m_pRequestHeaders, nullptr));
}

int CHttpReader::Read(void* buffer, int bytes)
{
    const std::lock_guard lock(m_Mutex);
    if (!GetIsOpen())
    {
        Fail("The stream is closed");
        return 0;
    }

    int done = 0;
    // Blocks until the buffer is full or the transfer ends, so a short count means the end, a
    // failure or a close.
    while (done < bytes && RunUntil([this] { return !m_strReceived.empty(); }))
    {
        const size_t count = m_strReceived.copy(static_cast<char*>(buffer) + done, bytes - done, m_nConsumed);
        done += static_cast<int>(count);
        m_nConsumed += count;
        // Emptied only once used up, so a non-empty string always holds unread bytes, which is
        // what the condition above tests.
        if (m_nConsumed == m_strReceived.size())
        {
            m_strReceived.clear();
            m_nConsumed = 0;
        }
    }
    m_nPosition += done;
    return done;
}

long long CHttpReader::Seek(long long offset, int origin)
{
    // The stream cannot move. At position 4096, seeking to 4096 from the beginning or by 0 from
    // here succeeds; anything else gives -1.
    const bool stays = (origin == SeekBegin && offset == m_nPosition) || (origin == SeekCurrent && offset == 0);
    return stays ? m_nPosition : -1;
}

// False when the transfer ends, stays silent for too long or is closed before the condition holds.
bool CHttpReader::RunUntil(const std::function<bool()>& reached)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastActivity = Clock::now();
    long long exchanged = GetBytesExchanged();

    // The first poll does not wait, so data that is already there is taken at once.
    for (int waitMS = 0; !reached();)
    {
        if (m_bFinished)
            return false;
        int count = 0;
        if (m_Curl.multi_poll(m_pMulti, nullptr, 0, waitMS, nullptr) != CURLM_OK ||
            m_Curl.multi_perform(m_pMulti, &count) != CURLM_OK)
            return Fail("The transfer failed");
        if (m_bClosed)
            return Fail("The stream is closed");
        if (const CURLMsg* message = m_Curl.multi_info_read(m_pMulti, &count))
        {
            m_bFinished = true;
            if (message->data.result != CURLE_OK)
                Fail(m_Curl.easy_strerror(message->data.result));
            // The last step may have delivered data as well, so the condition is tested once more
            // before the end of the transfer counts.
            continue;
        }

        if (const long long now = GetBytesExchanged(); std::exchange(exchanged, now) != now)
            lastActivity = Clock::now();
        const long long silentMS = (Clock::now() - lastActivity) / std::chrono::milliseconds(1);
        // The timeout limits silence, not the whole transfer. With 20000 ms allowed and 19500
        // silent, the next poll waits at most 500. A timeout of zero or less never expires.
        const long long leftMS = m_nTimeoutMS > 0 ? m_nTimeoutMS - silentMS : kLongestPollMS;
        if (leftMS <= 0)
            return Fail("The server did not answer in time");
        waitMS = static_cast<int>(std::min<long long>(leftMS, kLongestPollMS));
    }
    return true;
}

long long CHttpReader::GetBytesExchanged() const
{
    long headers = 0;
    curl_off_t sent = 0;
    m_Curl.easy_getinfo(m_pTransfer, CURLINFO_HEADER_SIZE, &headers);
    m_Curl.easy_getinfo(m_pTransfer, CURLINFO_SIZE_UPLOAD_T, &sent);
    // Only a change in this sum matters. Nothing is taken from the buffer while RunUntil runs, so
    // arriving data always raises it.
    return headers + sent + static_cast<long long>(m_strReceived.size());
}

long CHttpReader::GetStatus() const
{
    long status = 0;
    m_Curl.easy_getinfo(m_pTransfer, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

void CHttpReader::AddHeaderLine(std::string_view line)
{
    constexpr long kNotModified = 304;
    if (line.empty())
    {
        const long kind = GetStatusClass(GetStatus());
        // A 302 with a location is followed by libcurl, so the headers that count are still to
        // come; a 304, or a redirect without a location, is final.
        const bool redirects = kind == StatusRedirect && m_bHasLocation && GetStatus() != kNotModified;
        m_bHeadersComplete = kind != StatusInformation && !redirects;
    }
    else if (line.starts_with("HTTP/"))
    {
        // A status line starts a new answer, so what an interim answer or a redirect left behind
        // is dropped.
        m_strHeaders.clear();
        m_strContentEncoding.clear();
        m_bHasLocation = false;
    }
    else if (const size_t colon = line.find(':'); colon != line.npos)
    {
        const std::string name(line.substr(0, colon));
        const std::string value(Trim(line.substr(colon + 1)));
        m_strHeaders += (m_strHeaders.empty() ? "" : "\n") + name + ": " + value;
        m_bHasLocation |= strcasecmp(name.c_str(), "Location") == 0 && !value.empty();
        if (strcasecmp(name.c_str(), "Content-Encoding") == 0)
            m_strContentEncoding = value;
    }
}

size_t CHttpReader::s_OnHeader(char* data, size_t, size_t bytes, void* reader)
{
    CHttpReader& self = *static_cast<CHttpReader*>(reader);
    // Lines after the final headers, such as the trailers of a chunked body, must not alter what
    // was recorded.
    if (!self.m_bHeadersComplete)
        self.AddHeaderLine(Trim({data, bytes}));
    // Returning anything other than the number of bytes received makes libcurl abort the transfer.
    return self.m_strHeaders.size() <= kMaxHeaderBytes ? bytes : 0;
}

size_t CHttpReader::s_OnBody(char* data, size_t, size_t bytes, void* reader)
{
    static_cast<CHttpReader*>(reader)->m_strReceived.append(data, bytes);
    return bytes;
}
