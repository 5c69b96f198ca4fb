#pragma once

#include "core/containers/KXBuffer.h"
#include "core/containers/KXPropertyMap.h"

#include <cstdint>

// The major versions of the tag that are read; 2.2 is read only.
constexpr int kID3v22 = 2;
constexpr int kID3v23 = 3;
constexpr int kID3v24 = 4;

enum ID3V2_FRAME_TEXT_ENCODINGS : int
{
    ID3V2_ENCODING_LATIN1 = 0,
    ID3V2_ENCODING_UTF16 = 1, // With a byte-order mark.
    ID3V2_ENCODING_UTF16_BIG_ENDIAN = 2,
    ID3V2_ENCODING_UTF8 = 3,
};

enum ID3V2_PICTURE_TYPES : int
{
    ID3V2_PICTURE_ANY = -1,
    ID3V2_PICTURE_OTHER = 0,
    ID3V2_PICTURE_FRONT_COVER = 3,
};

enum ID3V2_FRAME_TYPES : int
{
    ID3V2_FRAME_OTHER = -1,
    ID3V2_FRAME_TEXT = 0,
    ID3V2_FRAME_USER_TEXT = 1,
    ID3V2_FRAME_LANGUAGE_TEXT = 2,
    ID3V2_FRAME_PICTURE = 3,
    ID3V2_FRAME_RATING = 4,
    ID3V2_FRAME_PODCAST = 5,
    ID3V2_FRAME_URL = 6,
    ID3V2_FRAME_PRIVATE = 7,
};

// The properties of a decoded frame.
constexpr const wchar_t* kPropertyTextEncoding = L"Text Encoding";
constexpr const wchar_t* kPropertyDescription = L"Description"; // For private data, its owner.
constexpr const wchar_t* kPropertyValue = L"Value";             // For pictures and private data, Base64.
constexpr const wchar_t* kPropertyLanguageID = L"Language ID";
constexpr const wchar_t* kPropertyMimeType = L"Mime Type";
constexpr const wchar_t* kPropertyPictureType = L"Picture Type";

constexpr int kID3FrameIDBytes = 4;

// A frame's header as it stands in a tag of version 2.3 or 2.4.
struct CID3v2FrameHeader
{
    // The format byte is the high one. The two versions use its bits differently.
    enum EFlags : uint16_t
    {
        V23_GROUPED = 0x2000,
        V23_ENCRYPTED = 0x4000,
        V23_COMPRESSED = 0x8000,

        V24_DATA_LENGTH = 0x0100,
        V24_UNSYNCHRONIZED = 0x0200,
        V24_ENCRYPTED = 0x0400,
        V24_COMPRESSED = 0x0800,
        V24_GROUPED = 0x4000,
    };

    bool GetIsValidID(bool allowEmpty) const;
    // Four capital letters or digits: what a save may write.
    bool GetIsWritableID() const;
    bool HasID(const char* id) const;

    // Negative when the stored size is out of range.
    int32_t GetSize(int majorVersion) const;
    void SetSize(int64_t size, int majorVersion);

    unsigned char m_aryID[kID3FrameIDBytes] = {};
    uint8_t m_arySize[4] = {};
    uint16_t m_nFlags = 0;
};

static_assert(sizeof(CID3v2FrameHeader) == 10);

// Decoding works on a copy, so a frame that nobody replaces is written back byte for byte.
class CID3v2Frame
{
public:
    explicit CID3v2Frame(int majorVersion) : m_nMajorVersion(majorVersion) {}
    virtual ~CID3v2Frame() = default;

    static ID3V2_FRAME_TYPES GetFrameType(const unsigned char* id);
    ID3V2_FRAME_TYPES GetType() const { return GetFrameType(m_Header.m_aryID); }

    // Rebuilds the properties. False, and none, for an unknown type and for a body that is encrypted or cannot be
    // inflated: such bytes are no text, and read as one they would show as the field's value. A body that is too
    // short reads as if zeros followed it.
    bool Decode();

    // Replaces the body and the size, and decodes.
    void SetBody(KXBuffer body);

    // Replaces `out` by the body of a picture frame.
    static void EncodePicture(KXBuffer& out, const KXBuffer& picture, const KXString& mimeType,
                              ID3V2_PICTURE_TYPES type);

    CID3v2FrameHeader m_Header;
    KXBuffer m_bufData; // As stored, but without the unsynchronisation of the whole tag.
    KXPropertyMap m_mapProperties;

private:
    bool GetPlainBody(KXBuffer& body) const;

    int m_nMajorVersion;
};
