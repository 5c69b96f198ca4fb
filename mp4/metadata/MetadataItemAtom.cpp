/*
 * Turns an item's stored bytes into text and back, guided by a table that maps a data type to a
 * kind, a width and, for pictures, a file extension. Get looks the type up and then decodes text,
 * saves a picture or formats a number. Set goes the other way through Encode and stores the result
 * in a data atom. A type missing from the table ends as Kind::Unknown, which both directions
 * refuse.
 */
#include "mp4/metadata/MetadataItemAtom.h"

#include "core/files/KXFilename.h"
#include "mp4/metadata/TagValues.h"

#include <algorithm>
#include <bit>

namespace
{

enum class Kind
{
    Unknown,
    Text,
    Image,
    Signed,
    Unsigned,
    Float
};

struct Conversion
{
    Kind kind = Kind::Unknown;
    // The bytes a number is written with, and read with too unless readsAnyWidth is set.
    size_t width = 0;
    bool readsAnyWidth = false;
    const wchar_t* extension = nullptr;
};

// TAG_DATA_RAW has no row, so this class neither reads nor writes raw payloads as text.
constexpr std::pair<uint32_t, Conversion> kConversions[] = {
    {TAG_DATA_UTF8, {.kind = Kind::Text}},
    {TAG_DATA_UTF8_SORT, {.kind = Kind::Text}},
    {TAG_DATA_JPEG, {.kind = Kind::Image, .extension = L"jpg"}},
    {TAG_DATA_PNG, {.kind = Kind::Image, .extension = L"png"}},
    {TAG_DATA_BMP, {.kind = Kind::Image, .extension = L"bmp"}},
    {TAG_DATA_SIGNED, {.kind = Kind::Signed, .width = 4, .readsAnyWidth = true}},
    {TAG_DATA_UNSIGNED, {.kind = Kind::Unsigned, .width = 4, .readsAnyWidth = true}},
    {TAG_DATA_FLOAT32, {.kind = Kind::Float, .width = 4}},
    {TAG_DATA_FLOAT64, {.kind = Kind::Float, .width = 8}},
    {TAG_DATA_INT8, {.kind = Kind::Signed, .width = 1}},
    {TAG_DATA_INT16, {.kind = Kind::Signed, .width = 2}},
    {TAG_DATA_INT32, {.kind = Kind::Signed, .width = 4}},
    {TAG_DATA_INT64, {.kind = Kind::Signed, .width = 8}},
    {TAG_DATA_UINT8, {.kind = Kind::Unsigned, .width = 1}},
    {TAG_DATA_UINT16, {.kind = Kind::Unsigned, .width = 2}},
    {TAG_DATA_UINT32, {.kind = Kind::Unsigned, .width = 4}},
    {TAG_DATA_UINT64, {.kind = Kind::Unsigned, .width = 8}},
};

Conversion GetConversion(uint32_t dataType)
{
    for (const auto& [type, conversion] : kConversions)
    {
        if (type == dataType)
            return conversion;
    }
    return {};
}

bool FormatNumber(const Conversion& conversion, std::span<const uint8_t> payload, KXString& text)
{
    const size_t width = conversion.readsAnyWidth ? payload.size() : conversion.width;
    // Refuses too few bytes for the type, and more than bits can hold. Spare bytes behind a fixed
    // width are ignored.
    if (width > payload.size() || width > sizeof(uint64_t))
        return false;

    const uint64_t bits = TagValues::DecodeNumber(payload.first(width));
    // Must stay below 64 to be a valid shift. Get turns away empty payloads, so width is at least
    // 1.
    const size_t unusedBits = CHAR_BIT * (sizeof(bits) - width);
    // For TAG_DATA_INT16 and the bytes FF FE, bits is 65534 and unusedBits is 48: shifting up puts
    // the sign at the top, and shifting down spreads it, which gives -2. Under TAG_DATA_SIGNED,
    // whose width is 4, the same two bytes stay 65534.
    if (conversion.kind == Kind::Float)
        text.FromDecimal(width == sizeof(float) ? std::bit_cast<float>(static_cast<uint32_t>(bits))
                                                : std::bit_cast<double>(bits));
    else if (conversion.kind == Kind::Signed && width >= conversion.width) // A shorter one has no sign bit.
        text.FromInt(static_cast<int64_t>(bits << unusedBits) >> unusedBits);
    else
        text = KXIntString(bits);
    return true;
}

// Yields nothing for an unknown kind, or when LoadImage yields nothing; Set then fails.
std::optional<ByteVector> Encode(const Conversion& conversion, const KXString& text)
{
    const bool wide = conversion.width == sizeof(uint64_t);
    switch (conversion.kind)
    {
    case Kind::Text:
        return TagValues::EncodeText(text);
    case Kind::Image:
        return TagValues::LoadImage(text);
    case Kind::Signed:
        return TagValues::EncodeNumber(wide ? text.GetInt64() : text.GetInt(), conversion.width);
    case Kind::Unsigned:
        return TagValues::EncodeNumber(wide ? text.GetUInt64() : text.GetUInt(), conversion.width);
    case Kind::Float:
        // The bit pattern travels as an integer: 1.0 as a 4-byte float is 3F800000.
        return TagValues::EncodeNumber(wide ? std::bit_cast<uint64_t>(text.GetDouble())
                                            : std::bit_cast<uint32_t>(static_cast<float>(text.GetDouble())),
                                       conversion.width);
    default:
        return std::nullopt;
    }
}

} // namespace

bool MetadataItemAtom::Get(KXString& value) const
{
    const CTagDataAtom* data = GetDataAtom();
    if (!data || data->GetVersion() != 0 || data->GetPayload().empty())
        return false;

    const Conversion conversion = GetConversion(data->GetDataType());
    switch (conversion.kind)
    {
    case Kind::Unknown:
        return false;
    case Kind::Text:
        value = TagValues::DecodeText(data->GetPayload());
        return !value.IsEmpty();
    case Kind::Image:
        return TagValues::SaveImage(data->GetPayload(), conversion.extension, value);
    default:
        return FormatNumber(conversion, data->GetPayload(), value);
    }
}

bool MetadataItemAtom::Set(const KXString& value, uint8_t version, uint32_t dataType, uint16_t country,
                           uint16_t language)
{
    // Converted before any child is touched, since a failure must leave the item as it was.
    std::optional<ByteVector> payload = version == 0 ? Encode(GetConversion(dataType), value) : std::nullopt;
    if (!payload)
        return false;

    // Values with another type, locale or version do not match, so they outlive the call.
    const auto isOfKind = [&](const CAtom* child) {
        const auto* data = dynamic_cast<const CTagDataAtom*>(child);
        return data && data->GetVersion() == 0 && data->GetDataType() == dataType && data->GetCountry() == country &&
               data->GetLanguage() == language;
    };
    const auto* found = std::find_if(GetChildren().begin(), GetChildren().end(), isOfKind);
    // isOfKind has already proved the type with its dynamic_cast.
    auto* data = found != GetChildren().end()
                     ? static_cast<CTagDataAtom*>(*found)
                     : AddChild(std::make_unique<CTagDataAtom>(this, dataType, country, language));
    data->Set(std::move(*payload));
    // The other values of the kind go: the new one replaces them all.
    RemoveChildren([&](const CAtom* child) { return child != data && isOfKind(child); });
    return true;
}
