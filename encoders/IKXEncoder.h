#pragma once

// The contract between a host and an encoder plug-in. It needs no other header of this project but the format record.

#include <cstdint>

struct tWAVEFORMATEX;

constexpr int kEncoderInterfaceVersion = 5;

// The total of a stream whose length is not known in advance.
constexpr int64_t kUnknownTotalBytes = -1;

// Registrations store these, so an index never changes its meaning.
enum ENCODER_INDEXES : int
{
    ENCODER_INDEX_APE = 0,
    ENCODER_INDEX_WAV = 2,
    ENCODER_INDEX_MP3 = 3,
    ENCODER_INDEX_EXTERNAL = 4,
    ENCODER_INDEX_FLAC = 6,
    ENCODER_INDEX_AIFF = 9,
    ENCODER_INDEX_ALAC = 10,
    ENCODER_INDEX_DSD = 11,
    ENCODER_INDEX_COUNT,
};

// The keys of GetInfo and SetInfo, compared without regard to case.
namespace EncoderInfo
{

// Both read and set.
constexpr const wchar_t* kSourceFilename = L"Source Filename";
constexpr const wchar_t* kDestinationFilename = L"Destination Filename";
constexpr const wchar_t* kSettings = L"Settings"; // name=value pairs joined by "|", the values percent-encoded.
constexpr const wchar_t* kAutoConfig = L"Auto Config";
constexpr const wchar_t* kAutoConfigFor = L"Auto Config For";

// Only set. On at first; it acts when the destination is set.
constexpr const wchar_t* kAddOutputExtension = L"Add Output Extension";

// Only read.
constexpr const wchar_t* kVersion = L"Version";
constexpr const wchar_t* kDisplayName = L"Display Name";
constexpr const wchar_t* kExtension = L"Extension";
constexpr const wchar_t* kEstimatedBitrate = L"Estimated Bitrate";
constexpr const wchar_t* kStreaming = L"Streaming";
constexpr const wchar_t* kAnyFormatFileInput = L"Any Format File Input";
constexpr const wchar_t* kWAVFileInput = L"WAV File Input";
constexpr const wchar_t* kBufferInput = L"Buffer Input";
constexpr const wchar_t* kLastError = L"Last Error";
constexpr const wchar_t* kConfigurable = L"Configurable";
constexpr const wchar_t* kUncompressedWAVOutput = L"Uncompressed WAV Output";
constexpr const wchar_t* kSupportedBitdepths = L"Supported Bitdepths";

} // namespace EncoderInfo

// The answers to "Configurable".
enum CONFIGURABLE_TYPES : int
{
    CONFIGURABLE_NO = 0,
    CONFIGURABLE_YES = 1,
    CONFIGURABLE_REQUIRED = 2,
};

// One thread uses an encoder at a time. A step that gives false may leave its reason in "Last Error".
class IKXEncoder
{
public:
    virtual ~IKXEncoder() = default;

    // Encodes the source file in the background and reports to the callback.
    virtual bool StartFileBased() = 0;
    virtual bool StopFileBased() = 0;

    virtual bool StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes) = 0;
    // Interleaved little-endian PCM, which may end inside a frame. The encoder may overwrite the buffer.
    virtual bool EncodeBufferBased(unsigned char* data, int bytes) = 0;
    virtual bool FinishBufferBased() = 0;

    // Runs the options window modally, on the main thread.
    virtual bool Options() = 0;
    virtual bool Verify() = 0;

    // Empty for an unknown key, null only without memory. The caller frees it with KXCom::SysFreeString (delete[]).
    virtual wchar_t* GetInfo(const wchar_t* key) = 0;
    // False for an unknown key. A host sets "Settings" first, even when empty: that loads the defaults.
    virtual bool SetInfo(const wchar_t* key, const wchar_t* value) = 0;
};

// Hears of file-based runs, and of OK in an options window, on the main thread.
class IKXEncoderCallback
{
public:
    virtual void OnEncodeFinished(IKXEncoder* encoder) = 0;
    virtual void OnEncodeFailed(IKXEncoder* encoder, int status, const wchar_t* message) = 0;
    virtual void OnEncodeProgress(IKXEncoder* encoder, int percent) = 0;

    // OK in the options window, whose settings the encoder now holds, on the main thread: the host stores them, and
    // answers why it could not, which stays valid until the next call, or null. The window stays open for another try
    // then. A host that keeps no settings answers null.
    //
    // A host that stores only after Options() returns could not tell the user of a store that refused the change while
    // the window was still there to try again. This comes after the three above, so that their slots stay where they
    // are; a host built from this header that does not override it answers null, and OK closes the window at once, as
    // it always did. A callback whose table ends after OnEncodeProgress has no such slot: a host built without it must
    // not hand it to an encoder whose options window it opens.
    virtual const wchar_t* OnOptionsAccepted(IKXEncoder* /*encoder*/) { return nullptr; }

protected:
    ~IKXEncoderCallback() = default;
};

// The export "CreateEncoder". The caller owns the encoder; the callback may be null.
using CreateEncoderFunction = IKXEncoder*(int index, IKXEncoderCallback* callback);
