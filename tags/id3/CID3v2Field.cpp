/*
 * Translates a tag field between the text stored in ID3v2 frames and the value its users see, and
 * builds frame bodies from text. Matches tells whether a frame belongs to the field, by its ID
 * and, for some frame types, by description or picture type. ConvertFromStored and ConvertToStored
 * go by the field's flags, while BuildBody picks the layout by frame type. BuildBody does not call
 * ConvertToStored, so a value that needs converting has to go through that first.
 */
#include "tags/id3/CID3v2Field.h"

#include "audio/ByteOrder.h"
#include "audio/Genres.h"
#include "core/containers/KXStringArray.h"
#include "core/files/KXDateTime.h"
#include "core/files/KXFilename.h"
#include "tags/Bytes.h"
#include "tags/id3/CID3v2Tag.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr int kGainDecimals = 2;
constexpr int kPeakDecimals = 6;
constexpr int kLanguageBytes = 3;
constexpr uint8_t kRatingOfStars[] = {0, 1, 64, 128, 192, 255};

KXString WriteFixed(double value, int decimals, int flags = 0)
{
    KXString text;
    text.FromDecimal(value, decimals, /*fixed=*/true, /*minimumIntegerDigits=*/0,
                     flags | KXString::kDecimalAlwaysPoint);
    return text;
}

// The genre that the digits at the start of the text number, or -1.
int GetGenreNumber(const KXString& text)
{
    constexpr int kPastAnyGenre = 1000;
    int number = -1;
    for (const wchar_t c : text)
    {
        if (c < L'0' || c > L'9')
            break;
        // The cap keeps a long run of digits from overflowing the int: the sum never exceeds 10009
        // before it is cut back to 1000. Until the first digit the number stays -1, so text that
        // starts with anything else names no genre.
        number = std::min(std::max(number, 0) * 10 + (c - L'0'), kPastAnyGenre);
    }
    return number < kID3v1GenreCount ? number : -1;
}

KXString GetGenreName(KXString text)
{
    if (text == L"-1")
        return {};
    // Text without a leading bracket, even a number such as "17", is passed on as it is.
    if (!text.BeginsWith(L'('))
        return text;
    // A list such as "(1)(2)" names its first genre: without the brackets its numbers would run together into another
    // genre's number, 12 for this one.
    const KXString first = text.Mid(1).SpanExcluding(L")");
    if (!first.IsEmpty() && std::ranges::all_of(first, [](wchar_t c) { return c >= L'0' && c <= L'9'; }) &&
        GetGenreNumber(first) >= 0)
        return KXString(std::string_view(g_aryID3v1Genres[GetGenreNumber(first)]));
    text.Remove(L'(');
    text.Remove(L')');
    const int number = GetGenreNumber(text);
    return number >= 0 ? KXString(std::string_view(g_aryID3v1Genres[number])) : text;
}

KXString ReadGain(KXString text)
{
    // Lower-casing first lets one pattern catch "dB" as well as "DB". "-6.50 dB" ends up as
    // "-6.500000".
    text.Lower();
    text.Replace(L"db", L"");
    text.Replace(L"replaygain_track_gain", L"");
    return KXFormatString(L"%f", text.Trim().GetDouble());
}

KXString ReadDate(const KXString& text)
{
    constexpr int kDateDecimals = 16;
    KXDateTime date;
    KXString number;
    // Text that is no date gives an empty result. The number is in the form that ConvertToStored
    // hands back to KXDateTime.
    if (date.Parse(text))
        number.FromDecimal(date.GetDouble(), kDateDecimals);
    return number;
}

KXString ReadBase64(const KXString& text)
{
    KXBuffer bytes;
    bytes.FromStringBase64(text);
    KXString decoded;
    decoded.FromBuffer(bytes);
    return decoded;
}

KXString WriteBase64(const KXString& text)
{
    const KXStringUTF8 utf8(text);
    KXBuffer bytes;
    // The terminating zero is encoded too: "A" gives the bytes 41 00 and so "QQA=".
    bytes.FromBuffer(utf8.Get(), utf8.GetLength() + 1);
    return bytes.ToStringBase64();
}

constexpr int kYearDigits = 4;

// The year that begins an ISO 8601 date, or nothing.
KXString GetLeadingYear(const KXString& date)
{
    const KXString year = date.Left(kYearDigits);
    // The year must end the text or be followed by a hyphen: "2004" and "2004-05" pass, "20045"
    // does not. GetAt is reached only when there is a fifth character.
    const bool isYear = year.GetLength() == kYearDigits &&
                        std::ranges::all_of(year, [](wchar_t c) { return c >= L'0' && c <= L'9'; }) &&
                        (date.GetLength() == kYearDigits || date.GetAt(kYearDigits) == L'-');
    return isYear ? year : KXString();
}

// The stored date with another year, as long as that still makes a date.
KXString WriteYear(const KXString& year, const KXString& stored)
{
    if (GetLeadingYear(stored).IsEmpty() || GetLeadingYear(year) != year)
        return year;
    // With "2010" a stored "2004-05-17" becomes "2010-05-17". The old month and day may not exist
    // in the new year, as with 29 February; then the year alone is stored.
    const KXString date = year + stored.Mid(kYearDigits);
    return KXDateTime().Parse(date) ? date : year;
}

bool GetIsASCII(const KXString& text)
{
    return std::ranges::all_of(text, [](wchar_t c) { return c >= 0 && c <= 0x7F; });
}

uint8_t GetRatingByte(int stars)
{
    // A negative count is cut to its low byte instead of being looked up, so -1 gives 255. Counts
    // above 5 give 0.
    if (stars < 0)
        return static_cast<uint8_t>(stars);
    return stars < std::ssize(kRatingOfStars) ? kRatingOfStars[stars] : 0;
}

KXBuffer BuildPictureBody(const KXString& path)
{
    KXBuffer picture;
    KXBuffer body;
    // A file that cannot be read, or is empty, gives an empty body.
    if (!picture.FromFile(KXFilename(path)) || picture.IsEmpty())
        return body;
    KXString extension = KXFilename::GetFilenameExtension(path);
    // The registered media type is image/jpeg, so this extension cannot be used as it stands.
    if (extension.Lower() == L"jpg")
        extension = L"jpeg";
    CID3v2Frame::EncodePicture(body, picture, L"image/" + extension, ID3V2_PICTURE_FRONT_COVER);
    return body;
}

} // namespace

CID3v2Field::CID3v2Field(const char* id, KXString name, KXString description, int flags, int pictureType)
    : m_strName(name), m_strDescription(description), m_nFlags(flags), m_nPictureType(pictureType)
{
    std::memcpy(m_aryID, id, sizeof(m_aryID));
}

bool CID3v2Field::HasID(const unsigned char* id) const
{
    return std::memcmp(m_aryID, id, sizeof(m_aryID)) == 0;
}

// A frame that could not be decoded has neither a description nor a picture type, and is not taken to have ours.
bool CID3v2Field::Matches(const CID3v2Frame& frame) const
{
    if (!HasID(frame.m_Header.m_aryID))
        return false;
    const KXPropertyMap& properties = frame.m_mapProperties;
    switch (frame.GetType())
    {
    case ID3V2_FRAME_USER_TEXT:
    case ID3V2_FRAME_LANGUAGE_TEXT:
        return HasFlag(ID3V2_FIELD_ANY_DESCRIPTION) ||
               (!properties.IsEmpty() && properties.GetProperty(kPropertyDescription).IsEqualNoCase(m_strDescription));
    case ID3V2_FRAME_PICTURE:
        // A frame without a picture type reads as ID3V2_PICTURE_ANY, which cannot equal
        // m_nPictureType once the first test has failed.
        return m_nPictureType == ID3V2_PICTURE_ANY ||
               m_nPictureType == properties.GetPropertyInt(kPropertyPictureType, ID3V2_PICTURE_ANY);
    default:
        return true;
    }
}

bool CID3v2Field::GetIsDate() const
{
    return HasFlag(ID3V2_FIELD_DATE) ||
           (CID3v2Frame::GetFrameType(m_aryID) == ID3V2_FRAME_USER_TEXT && m_strName.IsEqualNoCase(kFieldDate) &&
            m_strDescription.IsEqualNoCase(kFieldDate));
}

KXString CID3v2Field::ConvertFromStored(KXString value) const
{
    // These steps are not alternatives: each works on the result of the one before, so flags can
    // combine. This one turns "3/12" into "3".
    if (HasFlag(ID3V2_FIELD_NUMBER_OF_TOTAL))
        value.RemoveAfter(L'/', /*including=*/true);
    if (HasFlag(ID3V2_FIELD_GENRE))
        value = GetGenreName(value);
    if (HasFlag(ID3V2_FIELD_REPLAY_PEAK))
        value.ReplaceNoCase(L"replaygain_track_peak", L"");
    if (HasFlag(ID3V2_FIELD_REPLAY_GAIN) && !value.IsEmpty())
        value = ReadGain(value);
    if (GetIsDate())
        value = ReadDate(value);
    if (HasFlag(ID3V2_FIELD_BASE64))
        value = ReadBase64(value);
    if (HasFlag(ID3V2_FIELD_YEAR))
        value = GetLeadingYear(value);
    return value;
}

KXString CID3v2Field::ConvertToStored(const KXString& value, const KXString& stored) const
{
    if (HasFlag(ID3V2_FIELD_NUMBER_OF_TOTAL))
    {
        // A new number keeps the stored total: "4" over "3/12" gives "4/12". A value with its own
        // slash replaces both parts.
        const int slash = stored.Find(L'/');
        if (slash < 0 || value.Find(L'/') >= 0)
            return value;
        return KXFormatString(L"%s/%d", value, stored.Mid(slash + 1).GetInt());
    }
    if (HasFlag(ID3V2_FIELD_REPLAY_GAIN))
    {
        const double gain = value.GetDouble();
        // A gain of 0 is stored as empty text, while -6.5 becomes "-6.50 dB".
        return gain == 0 ? KXString() : WriteFixed(gain, kGainDecimals, KXString::kDecimalPlusSign) + L" dB";
    }
    if (HasFlag(ID3V2_FIELD_REPLAY_PEAK))
        return WriteFixed(value.GetDouble(), kPeakDecimals);
    if (HasFlag(ID3V2_FIELD_DATE))
        return KXDateTime(value.GetDouble()).FormatISO8601(/*utcSuffix=*/false, /*shortForms=*/true);
    if (HasFlag(ID3V2_FIELD_YEAR))
        return WriteYear(value, stored);
    return HasFlag(ID3V2_FIELD_BASE64) ? WriteBase64(value) : value;
}

KXBuffer CID3v2Field::BuildBody(const KXString& value) const
{
    KXBuffer body;
    switch (const ID3V2_FRAME_TYPES type = CID3v2Frame::GetFrameType(m_aryID))
    {
    case ID3V2_FRAME_TEXT:
    case ID3V2_FRAME_USER_TEXT:
    case ID3V2_FRAME_LANGUAGE_TEXT:
        return BuildTextBody(type, value);
    case ID3V2_FRAME_PICTURE:
        return BuildPictureBody(value);
    case ID3V2_FRAME_RATING:
        AppendByte(body, 0); // Nobody's address.
        AppendByte(body, GetRatingByte(value.GetInt()));
        break;
    case ID3V2_FRAME_PODCAST:
    {
        uint8_t flag[sizeof(int32_t)];
        StoreLittleEndian<int32_t>(flag, value.GetInt());
        body.Append(flag, sizeof(flag));
        break;
    }
    case ID3V2_FRAME_URL:
        body.AppendStringANSI(value, /*terminate=*/true);
        break;
    case ID3V2_FRAME_PRIVATE:
    {
        // The value is Base64 but is stored as raw bytes. The terminator after the description
        // marks where they begin.
        KXBuffer data;
        data.FromStringBase64(value);
        body.AppendStringANSI(m_strDescription, /*terminate=*/true);
        body.Append(data.GetData(), data.GetSize());
        break;
    }
    case ID3V2_FRAME_OTHER:
        break;
    }
    return body;
}

KXBuffer CID3v2Field::BuildTextBody(ID3V2_FRAME_TYPES type, const KXString& value) const
{
    // One encoding byte covers description and text together, so a single character beyond ASCII
    // in either puts both in UTF-16.
    const ID3V2_FRAME_TEXT_ENCODINGS encoding =
        GetIsASCII(value) && GetIsASCII(m_strDescription) ? ID3V2_ENCODING_LATIN1 : ID3V2_ENCODING_UTF16;
    KXBuffer body;
    AppendByte(body, static_cast<uint8_t>(encoding));
    // The order of the parts is fixed: encoding, language, description, text. Plain text frames
    // have neither of the middle two, and user text frames have no language.
    if (type == ID3V2_FRAME_LANGUAGE_TEXT)
        body.GetAppendBlock(kLanguageBytes, /*zero=*/true);
    if (type != ID3V2_FRAME_TEXT)
        CID3v2Tag::EncodeString(encoding, m_strDescription, body);

    KXStringArray strings;
    // With the flag, "a; b" becomes two strings, encoded one after the other. Without it a
    // semicolon is ordinary text.
    if (HasFlag(ID3V2_FIELD_MULTIPLE_VALUES))
        strings.InitFromList(value, L";", /*trim=*/true);
    else
        strings.Add(value);
    for (const KXString& text : strings)
        CID3v2Tag::EncodeString(encoding, text, body);
    return body;
}
