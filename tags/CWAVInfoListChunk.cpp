#include "tags/CWAVInfoListChunk.h"

#include "audio/ByteOrder.h"
#include "core/files/KXDateTime.h"
#include "tags/Bytes.h"
#include "tags/CIFFChunk.h"

#include <algorithm>

namespace
{

constexpr size_t kIDBytes = 4;

struct InfoField
{
    const char* m_szID;
    const wchar_t* m_szName;
};

constexpr InfoField kInfoFields[] = {
    {"IARL", L"Archival Location"}, {"IART", L"Artist"},         {"ICMS", L"Commissioned"},
    {"ICMT", L"Comment"},           {"ICOP", L"Copyright"},      {"ICRD", L"Date"},
    {"ICRP", L"Cropped"},           {"IDIM", L"Dimensions"},     {"IDPI", L"Dot Per Inch"},
    {"IENG", L"Engineer"},          {"IGNR", L"Genre"},          {"IKEY", L"Keywords"},
    {"ILGT", L"Lightness"},         {"IMED", L"Medium"},         {"INAM", L"Name"},
    {"IPLT", L"Palette Setting"},   {"IPRD", L"Album"},          {"ISBJ", L"Subject"},
    {"ISFT", L"Software"},          {"ISHP", L"Sharpness"},      {"ISRC", L"Source"},
    {"ISRF", L"Source Form"},       {"ISRF", L"Release Medium"}, {"ITCH", L"Technician"},
    {"ITRK", L"Track #"},           {"TKEY", L"Initial Key"},    {"TORG", L"Publisher"},
};

KXString DecodeText(ByteSpan bytes)
{
    KXString text;
    text.FromBuffer(CopyBytes(bytes));
    return text;
}

bool GetStartsEntry(ByteSpan bytes)
{
    return bytes.size() >= kChunkHeaderBytes && GetIsPrintableID(LoadLittleEndian<uint32_t>(bytes.data())) &&
           LoadLittleEndian<uint32_t>(bytes.data() + kIDBytes) <= bytes.size() - kChunkHeaderBytes;
}

KXString GetDayNumber(const KXString& text)
{
    KXDateTime date;
    return date.Parse(text) && !date.IsNull() ? date.GetFloatString() : KXString();
}

} // namespace

bool CWAVInfoListChunk::GetIsInfoList(const KXBuffer& body)
{
    return AsText(AsBytes(body)).starts_with("INFO");
}

bool CWAVInfoListChunk::Parse(const KXBuffer& body)
{
    m_mapEntries.clear();
    if (!GetIsInfoList(body))
        return false;

    for (ByteSpan rest = SkipBytes(AsBytes(body), kIDBytes); rest.size() >= kChunkHeaderBytes;)
    {
        const auto size = LoadLittleEndian<uint32_t>(rest.data() + kIDBytes);
        const ByteSpan text = rest.subspan(kChunkHeaderBytes);
        if (size > text.size())
            break;
        // An empty entry ends no list: the entries behind it are the user's, and other readers show them. A text
        // without its terminator keeps its last character for the same reason.
        if (size > 0)
            AddEntry(AsText(rest).data(), DecodeText(text.first(size)));
        // A pad byte that a writer left out is missing where only the place without it starts an entry. The list's body
        // stays whole in every save, so what follows an entry cannot change, and its length may decide.
        const bool padMissing =
            size % 2 != 0 && !GetStartsEntry(SkipBytes(text, size + 1)) && GetStartsEntry(SkipBytes(text, size));
        rest = SkipBytes(text, padMissing ? size : PadToEven(size));
    }
    return true;
}

void CWAVInfoListChunk::AddEntry(const char* id, const KXString& text)
{
    bool known = false;
    for (const InfoField& field : kInfoFields)
    {
        if (ChunkID(field.m_szID) != ChunkID(id))
            continue;
        m_mapEntries[field.m_szName] = ChunkID(id) == ChunkID("ICRD") ? GetDayNumber(text) : text;
        known = true;
    }
    if (!known)
    {
        // Each byte one character, a zero byte too.
        wchar_t name[kIDBytes];
        std::transform(id, id + kIDBytes, name, [](char byte) { return static_cast<uint8_t>(byte); });
        m_mapEntries[KXString(name, kIDBytes)] = text;
    }
}

bool CWAVInfoListChunk::Get(const KXString& name, KXString& value) const
{
    const auto entry = m_mapEntries.find(name);
    value = entry != m_mapEntries.end() ? entry->second : KXString();
    return !value.IsEmpty();
}

KXString CWAVInfoListChunk::GetTagFormatString() const
{
    KXString lines;
    for (const auto& [name, text] : m_mapEntries)
        lines += KXFormatString(L"\r\n  %s: %s", name, text);
    return lines;
}
