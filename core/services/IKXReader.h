#pragma once

#include <memory>

class KXXString;

// A stream of the host's reader library over a local file or an HTTP(S) address, made by CreateGenericReader.
// One thread uses it at a time; only Close and GetIsClosed may come from another.
class IKXReader
{
public:
    enum ESeekOrigins
    {
        SeekBegin = 0,
        SeekCurrent = 1,
        SeekEnd = 2,
    };

    // Names for GetInfo.
    static constexpr const wchar_t* kInfoLocation = L"Location";     // The address that answered, after redirects.
    static constexpr const wchar_t* kInfoAllHeaders = L"AllHeaders"; // "Name: value" lines, joined by line feeds.
    static constexpr const wchar_t* kInfoStatusCode = L"StatusCode";
    static constexpr const wchar_t* kInfoContentEncoding = L"ContentEncoding";
    static constexpr const wchar_t* kInfoError = L"Error"; // Why the last failure since opening happened, or empty.

    // Names for SetOption and SetParameters. A switch is on with the value "1".
    static constexpr const wchar_t* kOptionReadOnly = L"READ_ONLY";
    static constexpr const wchar_t* kOptionRequestType = L"HTTPREQUEST_TYPE"; // "POST", or "HEAD" for the size alone.
    static constexpr const wchar_t* kOptionHeaders = L"INFO_HEADERS";         // Lines joined by line feeds.
    static constexpr const wchar_t* kOptionRangeStart = L"RANGE_START";
    static constexpr const wchar_t* kOptionUseCache = L"USE_CACHE";
    static constexpr const wchar_t* kOptionHttpsOnly = L"HTTPS_ONLY"; // Holds for the address and every redirect.

    virtual ~IKXReader() = default;

    // Creates or empties a local file and opens it for reading and writing.
    virtual bool Create() = 0;

    // Opens a local file for reading and, unless it is unwritable or "READ_ONLY" is set, for writing. For an address it
    // sends the request and fails on any status outside 200 to 299; the answer stays readable through GetInfo.
    virtual bool Open() = 0;

    // Also ends a Read, or the Open of an address, that blocks on another thread. False when the system reports that
    // written bytes were lost. A local file can be opened again afterwards, an address cannot.
    virtual bool Close() = 0;

    // Gives fewer bytes than asked only at the end or on a failure, which sets the "Error" info. Never negative.
    // A body with a content encoding arrives as it was sent.
    virtual int Read(void* buffer, int bytes) = 0;

    // Nothing is held back: a count below `bytes` is a failure, whose reason is in errno and the "Error" info.
    virtual int Write(const void* data, int bytes) = 0;

    // Negative when the length is unknown.
    virtual long long GetSize() = 0;
    virtual long long GetPosition() = 0;

    // The new position, or -1.
    virtual long long Seek(long long offset, int origin) = 0;

    virtual bool GetIsOpen() = 0;
    virtual KXXString GetInfo(const wchar_t* name) = 0;

    // The longest the network may stay silent.
    virtual void SetTimeout(int milliseconds) = 0;

    // The request body, which is copied.
    virtual void SetPostData(const void* data, int bytes) = 0;

    // Options as names and values alternating, joined by "|".
    virtual void SetParameters(const wchar_t* parameters) = 0;
    virtual void SetOption(const wchar_t* name, const wchar_t* value) = 0;

    // True from a Close until the stream is opened again; false for one that was never opened or is just opening.
    virtual bool GetIsClosed() = 0;

    // True for a stream that cannot be repositioned: an address, a pipe.
    virtual bool GetIsStreaming() = 0;

    // Cuts the file at the present position.
    virtual bool SetEndOfFile() = 0;

    bool OpenForWriting() { return Create(); }
    bool OpenReadOnly()
    {
        SetOption(kOptionReadOnly, L"1");
        return Open();
    }
};

// Owns what CreateGenericReader returns. It must be gone before the reader library is unloaded.
using KXReaderPtr = std::unique_ptr<IKXReader>;
