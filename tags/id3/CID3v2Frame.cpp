/*
 * Turns the stored body of an ID3v2 frame into named properties, and keeps body, size and
 * properties in step when the body is replaced. Decoding picks a type from the four ID bytes,
 * strips from a copy what the format flags added, and lets one reader walk that copy while the
 * code for the type fills the property map. Fields are read in the order in which they are laid
 * out, since each sequential read moves the reader's one position. Beside this stand the checks of
 * frame IDs and the two ways of storing a size.
 */
#include "tags/id3/CID3v2Frame.h"

#include "audio/ByteOrder.h"
#include "tags/Bytes.h"
#include "tags/id3/CID3v2Tag.h"
#include "tags/id3/Synchsafe.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kLengthFieldBytes = 4;
// Five stars fill the range of a byte: 5 * 51 = 255.
constexpr int kRatingPerStar = 51;

// Reads a frame's body from its start. Past the end there are zeros and empty texts.
class CBodyReader
{
public:
    // Only a reference is kept, so the buffer must outlive the reader.
    explicit CBodyReader(const KXBuffer& body) : m_Body(body) {}

    // At the end the position stays put, so it never exceeds the body's size.
    int ReadByte(int fallback = 0) { return m_nPosition < m_Body.GetSize() ? m_Body[m_nPosition++] : fallback; }
    KXString ReadString(ID3V2_FRAME_TEXT_ENCODINGS encoding)
    {
        return CID3v2Tag::DecodeString(encoding, m_Body, &m_nPosition, /*single=*/true);
    }
    KXString ReadAllStrings(ID3V2_FRAME_TEXT_ENCODINGS encoding)
    {
        return CID3v2Tag::DecodeString(encoding, m_Body, &m_nPosition, /*single=*/false);
    }
    ByteSpan GetRest() const { return SkipBytes(AsBytes(m_Body), m_nPosition); }
    KXString GetRestAsBase64() const { return CopyBytes(GetRest()).ToStringBase64(); }

private:
    const KXBuffer& m_Body;
    long long m_nPosition = 0;
};

ID3V2_FRAME_TEXT_ENCODINGS ReadEncoding(CBodyReader& body, KXPropertyMap& properties)
{
    // The number is not checked. DecodeString gives an empty text for one outside the four
    // encodings.
    const auto encoding = static_cast<ID3V2_FRAME_TEXT_ENCODINGS>(body.ReadByte());
    properties.SetPropertyInt(kPropertyTextEncoding, encoding);
    return encoding;
}

void DecodeText(ID3V2_FRAME_TYPES type, CBodyReader& body, KXPropertyMap& properties)
{
    const ID3V2_FRAME_TEXT_ENCODINGS encoding = ReadEncoding(body, properties);
    if (type == ID3V2_FRAME_LANGUAGE_TEXT)
    {
        // Packed with the first letter highest: "eng" becomes 0x656E67.
        int language = 0;
        for (int letter = 0; letter < 3; ++letter)
            language = language << 8 | body.ReadByte();
        properties.SetPropertyInt(kPropertyLanguageID, language);
    }
    // Reading a single string stops behind its terminator, which is where the value begins.
    if (type != ID3V2_FRAME_TEXT)
        properties.SetProperty(kPropertyDescription, body.ReadString(encoding));
    properties.SetProperty(kPropertyValue, body.ReadAllStrings(encoding));
}

bool GetStartsImage(ByteSpan bytes)
{
    // The signatures of JPEG and PNG. A UTF-16 description with a mark starts with FF FE or FE FF
    // and matches neither.
    return AsText(bytes).starts_with("\xFF\xD8") || AsText(bytes).starts_with("\x89PNG\r\n\x1A\n");
}

void DecodePicture(CBodyReader& body, KXPropertyMap& properties)
{
    const ID3V2_FRAME_TEXT_ENCODINGS encoding = ReadEncoding(body, properties);
    // Latin-1 whatever the encoding byte says; that byte governs the description alone.
    properties.SetProperty(kPropertyMimeType, body.ReadString(ID3V2_ENCODING_LATIN1));
    properties.SetPropertyInt(kPropertyPictureType, body.ReadByte(ID3V2_PICTURE_FRONT_COVER));
    // Some writers leave out the description, terminator and all.
    properties.SetProperty(kPropertyDescription,
                           GetStartsImage(body.GetRest()) ? KXString() : body.ReadString(encoding));
    properties.SetProperty(kPropertyValue, body.GetRestAsBase64());
}

int DecodeStars(CBodyReader& body)
{
    body.ReadString(ID3V2_ENCODING_LATIN1); // Whose rating it is.
    // Rounds up, so that a rating above 0 shows at least one star: 1 and 51 give 1, 52 gives 2,
    // 255 gives 5.
    return (body.ReadByte() + kRatingPerStar - 1) / kRatingPerStar;
}

int32_t DecodePodcastFlag(const CBodyReader& body)
{
    return body.GetRest().size() >= sizeof(int32_t) ? LoadLittleEndian<int32_t>(body.GetRest().data()) : 0;
}

} // namespace

bool CID3v2FrameHeader::GetIsValidID(bool allowEmpty) const
{
    if (LoadBigEndian<uint32_t>(m_aryID) == 0)
        return allowEmpty;
    // A question mark passes here but not in GetIsWritableID, so a valid ID is not always one that
    // may be saved.
    return std::ranges::all_of(
        m_aryID, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '?'; });
}

bool CID3v2FrameHeader::GetIsWritableID() const
{
    return std::ranges::all_of(m_aryID,
                               [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool CID3v2FrameHeader::HasID(const char* id) const
{
    return std::memcmp(m_aryID, id, sizeof(m_aryID)) == 0;
}

int32_t CID3v2FrameHeader::GetSize(int majorVersion) const
{
    // Some writers of version 2.4 store a plain size, which a top bit gives away.
    constexpr uint32_t kTopBits = 0x80808080;
    const auto plain = LoadBigEndian<uint32_t>(m_arySize);
    // A synchsafe byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257 in 2.4, but 513 in
    // 2.3. In 00 00 01 80 the last byte has its top bit set, so even 2.4 reads it as plain, 384.
    return static_cast<int32_t>(majorVersion >= kID3v24 && !(plain & kTopBits) ? LoadSynchsafe(m_arySize) : plain);
}

void CID3v2FrameHeader::SetSize(int64_t size, int majorVersion)
{
    if (majorVersion >= kID3v24)
        StoreSynchsafe(m_arySize, static_cast<uint32_t>(size));
    else
        StoreBigEndian(m_arySize, static_cast<uint32_t>(size));
}

ID3V2_FRAME_TYPES CID3v2Frame::GetFrameType(const unsigned char* id)
{
    const std::string_view name = AsText({id, kID3FrameIDBytes});
    if (name == "TXXX")
        return ID3V2_FRAME_USER_TEXT;
    if (name == "APIC")
        return ID3V2_FRAME_PICTURE;
    if (name == "POPM")
        return ID3V2_FRAME_RATING;
    // TXXX starts with T as well and has to be caught before this test.
    if (name.starts_with('T'))
        return ID3V2_FRAME_TEXT;
    if (name == "PCST")
        return ID3V2_FRAME_PODCAST;
    if (name.starts_with('W') && name != "WXXX")
        return ID3V2_FRAME_URL;
    if (name == "COMM" || name == "QLGN" || name == "USLT")
        return ID3V2_FRAME_LANGUAGE_TEXT;
    return name == "PRIV" ? ID3V2_FRAME_PRIVATE : ID3V2_FRAME_OTHER;
}

void CID3v2Frame::SetBody(KXBuffer body)
{
    // The format flags stay as they are and Decode applies them to the new body, so the body must
    // come in the form that they describe.
    m_bufData.Swap(body);
    m_Header.SetSize(m_bufData.GetSize(), m_nMajorVersion);
    Decode();
}

// The body without what the format flags add to it.
bool CID3v2Frame::GetPlainBody(KXBuffer& body) const
{
    using Header = CID3v2FrameHeader;
    const bool v24 = m_nMajorVersion >= kID3v24;
    const auto has = [&](uint16_t flag) { return (m_Header.m_nFlags & flag) != 0; };
    if (has(v24 ? Header::V24_ENCRYPTED : Header::V23_ENCRYPTED))
        return false;

    body = m_bufData;
    // Undone first, because the group byte and the length field are cut off by count and must
    // stand at their true places by then.
    if (v24 && has(Header::V24_UNSYNCHRONIZED))
        CID3v2Tag::UnsynchronizeBuffer(body);
    if (has(v24 ? Header::V24_GROUPED : Header::V23_GROUPED))
        body.RemoveLeft(1);
    // In 2.3 the length field comes with compression; 2.4 has a flag of its own for it. The stored
    // length is skipped, not used.
    if (has(v24 ? Header::V24_DATA_LENGTH : Header::V23_COMPRESSED))
        body.RemoveLeft(kLengthFieldBytes);
    return !has(v24 ? Header::V24_COMPRESSED : Header::V23_COMPRESSED) || CID3v2Tag::DecompressBuffer(body);
}

bool CID3v2Frame::Decode()
{
    m_mapProperties.DeleteProperties();
    const ID3V2_FRAME_TYPES type = GetType();
    KXBuffer plain;
    if (type == ID3V2_FRAME_OTHER || !GetPlainBody(plain))
        return false;

    CBodyReader body(plain);
    switch (type)
    {
    case ID3V2_FRAME_PICTURE:
        DecodePicture(body, m_mapProperties);
        break;
    case ID3V2_FRAME_RATING:
        m_mapProperties.SetPropertyInt(kPropertyValue, DecodeStars(body));
        break;
    case ID3V2_FRAME_PODCAST:
        m_mapProperties.SetPropertyInt(kPropertyValue, DecodePodcastFlag(body));
        break;
    case ID3V2_FRAME_URL:
        m_mapProperties.SetProperty(kPropertyValue, body.ReadAllStrings(ID3V2_ENCODING_LATIN1));
        break;
    case ID3V2_FRAME_PRIVATE:
        m_mapProperties.SetProperty(kPropertyDescription, body.ReadString(ID3V2_ENCODING_LATIN1));
        m_mapProperties.SetProperty(kPropertyValue, body.GetRestAsBase64());
        break;
    default:
        DecodeText(type, body, m_mapProperties);
        break;
    }
    return true;
}

void CID3v2Frame::EncodePicture(KXBuffer& out, const KXBuffer& picture, const KXString& mimeType,
                                ID3V2_PICTURE_TYPES type)
{
    out.Empty();
    AppendByte(out, ID3V2_ENCODING_LATIN1);
    out.AppendStringANSI(mimeType, /*terminate=*/true);
    AppendByte(out, static_cast<uint8_t>(type));
    out.AppendStringANSI(L"Picture", /*terminate=*/true);
    // A failed append counts only when there was something to append. The empty result then tells
    // the caller that no body could be built.
    if (!out.Append(picture.GetData(), picture.GetSize()) && !picture.IsEmpty())
        out.Empty();
}
