/*
 * Implements the shared kinds of tag item: text, genre, number with count, plain number and
 * picture. Get decodes the payload of the item's data atom; Set encodes a value and passes it to
 * CTagAtomBase::Set, which leaves a single data atom behind. Except for pictures, Set returns
 * false for a value already present, unless several data atoms have to be merged into one. Refused
 * input gives false as well, so the result does not tell the two apart.
 */
#include "mp4/metadata/TagItemBases.h"

#include "audio/Genres.h"
#include "core/containers/KXStringArray.h"
#include "core/files/KXFilename.h"
#include "mp4/metadata/TagValues.h"

namespace
{

// The payload of a track or disc number.
constexpr size_t kNumberOffset = 2;
constexpr size_t kCountOffset = 4;
constexpr size_t kDiskPayloadBytes = 6;
constexpr size_t kTrackPayloadBytes = 8;
constexpr uint16_t kHighestShownCount = 254;

constexpr int kRatingClean = 2;
constexpr int kRatingExplicit = 4;

bool GetIsContinuationByte(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

int RefuseZero(int value)
{
    return value != 0 ? value : NumberRule::kRefused;
}

} // namespace

void CTagAtomBase::Set(ByteVector payload, uint32_t dataType)
{
    CTagDataAtom* data = GetDataAtom();
    if (!data)
        data = AddChild(std::make_unique<CTagDataAtom>(this, dataType));
    // A reused atom takes the new type but keeps its country and language.
    data->SetDataType(dataType);
    data->Set(std::move(payload));
    RemoveChildren([data](const CAtom* child) { return child != data && dynamic_cast<const CTagDataAtom*>(child); });
}

bool CTagAtomBase::GetHasSeveralValues() const
{
    int count = 0;
    FindChild("data"_4cc, count);
    return count > 1;
}

const ByteVector& CTagAtomBase::GetPayload() const
{
    // Gives the returned reference something lasting to refer to, so that a missing atom reads
    // like an empty payload.
    static const ByteVector s_aryNothing;
    const CTagDataAtom* data = GetDataAtom();
    return data ? data->GetPayload() : s_aryNothing;
}

KXString CTagAtomBase::GetText() const
{
    KXString text;
    Get(text);
    return text;
}

bool CStringTagAtomBase::Get(KXString& text) const
{
    text = TagValues::DecodeText(GetPayload());
    return !text.IsEmpty();
}

bool CStringTagAtomBase::Set(const KXString& text)
{
    if (GetText() == text && !GetHasSeveralValues())
        return false;
    ByteVector bytes = TagValues::EncodeText(text);
    if (GetHasTextLimit() && bytes.size() > kTextLimitBytes)
    {
        size_t length = kTextLimitBytes;
        // bytes[length] is the first byte to be dropped. If it continues a character, the cut
        // moves back to that character's start, so a two-byte one across the limit goes entirely.
        while (GetIsContinuationByte(bytes[length]))
            --length;
        bytes.resize(length);
    }
    Set(std::move(bytes), TAG_DATA_UTF8);
    return true;
}

bool CGenreTextItem::Get(KXString& text) const
{
    if (!CStringTagAtomBase::Get(text))
        return false;
    if (text.PatternMatch(LR"((\#))") || text.PatternMatch(LR"((\#\#))") || text.PatternMatch(LR"((\#\#\#))"))
    {
        // The text (17) gives 17, an index counted from 0. A number past the table leaves the text
        // as it is.
        if (const int genre = text.Mid(1).GetInt(); genre < kID3v1GenreCount)
            text.FromANSI(g_aryID3v1Genres[genre]);
    }
    return true;
}

bool CGenreNumberItem::Get(KXString& text) const
{
    const ByteVector& payload = GetPayload();
    // Stored numbers count from 1: 18 stands for entry 17, and 0 gives no genre. The first byte is
    // not looked at.
    if (payload.size() < 2 || payload[1] == 0 || payload[1] > kID3v1GenreCount)
        return false;
    text.FromANSI(g_aryID3v1Genres[payload[1] - 1]);
    return true;
}

bool CGenreNumberItem::Set(const KXString& text)
{
    if (GetText().IsEqualNoCase(text) && !GetHasSeveralValues())
        return false;
    const std::string name = text.ToUTF8();
    for (int genre = 0; genre < kID3v1GenreCount; ++genre)
    {
        // Matched with case, and an unknown name leaves the item unchanged.
        if (name == g_aryID3v1Genres[genre])
        {
            Set(TagValues::EncodeNumber(genre + 1, sizeof(uint16_t)), TAG_DATA_RAW);
            return true;
        }
    }
    return false;
}

// 0 without a payload, and 1 in one that ends too early.
uint16_t CNumberAndCountItem::GetField(size_t offset) const
{
    const ByteVector& payload = GetPayload();
    if (payload.size() < offset + sizeof(uint16_t))
        return payload.empty() ? 0 : 1;
    return LoadBigEndian<uint16_t>(&payload[offset]);
}

bool CNumberAndCountItem::Get(KXString& text) const
{
    const uint16_t number = GetField(kNumberOffset);
    if (number == 0)
        return false;
    text.FromInt(number);
    // With number 3, a count of 12 gives 3/12, and a count of 0 or 255 gives a plain 3.
    if (const uint16_t count = GetField(kCountOffset); count != 0 && count <= kHighestShownCount)
        text.AppendFormat(L"/%d", count);
    return true;
}

bool CNumberAndCountItem::Set(const KXString& text)
{
    const KXString current = GetText();
    if ((text == current || text == current.SpanExcluding(L"/")) && !GetHasSeveralValues())
        return false;

    KXStringArray parts;
    parts.InitFromList(text, L"/");
    const int number = parts.IsEmpty() ? 0 : parts[0].GetInt();
    if (number < 1)
        return false;

    ByteVector payload(m_nType == "trkn"_4cc ? kTrackPayloadBytes : kDiskPayloadBytes);
    StoreBigEndian<uint16_t>(&payload[kNumberOffset], number);
    // A text without a count keeps the old one, read before Set replaces the payload: 5 over 3/12
    // gives 5/12.
    StoreBigEndian<uint16_t>(&payload[kCountOffset], parts.GetCount() > 1 ? parts[1].GetInt() : GetField(kCountOffset));
    Set(std::move(payload), TAG_DATA_RAW);
    return true;
}

// Width in bytes, the lowest and highest value that Get accepts, and the function that Set passes
// its value through.
const NumberRule CNumberItemBase::kByte = {1, 0, UINT8_MAX, [](int value) { return value; }};
const NumberRule CNumberItemBase::kNonZeroWord = {2, 1, UINT16_MAX, RefuseZero};
const NumberRule CNumberItemBase::kFlag = {1, 0, 1, [](int value) { return value != 0 ? 1 : 0; }};
const NumberRule CNumberItemBase::kRaisedFlag = {1, 0, 1, RefuseZero};
// 0 to 2 stay as they are, and anything from 3 on becomes 4.
const NumberRule CNumberItemBase::kRating = {1, 0, UINT8_MAX,
                                             [](int value) { return value <= kRatingClean ? value : kRatingExplicit; }};

bool CNumberItemBase::Get(KXString& text) const
{
    const NumberRule& rule = GetRule();
    const std::span payload = GetPayload();
    if (payload.size() < rule.width)
        return false;
    const uint64_t value = TagValues::DecodeNumber(payload.first(rule.width));
    if (value < rule.lowest || value > rule.highest)
        return false;
    text = KXIntString(value);
    return true;
}

bool CNumberItemBase::Set(const KXString& text)
{
    const NumberRule& rule = GetRule();
    // The mask keeps the low bytes: for a width of 1, 300 becomes 44. The int shift allows widths
    // up to 3.
    const int value = rule.store(text.GetInt() & ((1 << CHAR_BIT * rule.width) - 1));
    if ((GetText() == text && !GetHasSeveralValues()) || value == NumberRule::kRefused)
        return false;
    Set(TagValues::EncodeNumber(value, rule.width), TAG_DATA_SIGNED);
    return true;
}

bool CImageItem::Get(KXString& path) const
{
    // The test for an empty payload comes first because it also rules out a null data atom.
    return !GetPayload().empty() &&
           TagValues::SaveImage(GetPayload(), GetDataAtom()->GetDataType() == TAG_DATA_PNG ? L"png" : L"jpg", path);
}

bool CImageItem::Set(const KXString& path)
{
    const KXFilename name(path);
    std::optional<ByteVector> image = TagValues::LoadImage(name);
    if (image)
        Set(std::move(*image), name.GetExtension().IsEqualNoCase(L"png") ? TAG_DATA_PNG : TAG_DATA_JPEG);
    // Moving the bytes out does not reset the optional, so this still tells whether the image was
    // loaded.
    return image.has_value();
}
