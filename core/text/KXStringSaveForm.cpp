/*
 * Stores values inside a string as records of the form (length:text) and reads them back. As the
 * length stands in front, the text may itself hold brackets or whole records without escaping.
 * Saving appends at the end; LoadString and LoadInt read the record at the front and can remove
 * it, while the Fast pair leaves the string alone and moves a position along it.
 */
#include "core/text/KXString.h"

#include "core/text/KXStringGlobals.h"
#include "core/text/KXStringToInteger.h"

#include <algorithm>
#include <optional>

namespace
{

constexpr int kSaveGrowth = 1024;

struct SavedValue
{
    int start;  // Of the text, counted from the "(".
    int length; // As claimed.
};

std::optional<SavedValue> ReadHeader(const wchar_t* text)
{
    if (!text || text[0] != L'(')
        return {};
    int colon = 1;
    while (KXStringGlobals::IsDigit(text[colon]))
        colon++;
    if (colon == 1 || text[colon] != L':')
        return {};
    // In "(12:" the digits end at index 3, so the text starts at 4 and 12 is its claimed length.
    return SavedValue{colon + 1, KXStringToInteger<int>::Get(text + 1)};
}

int ToInt(const KXString& text, int defaultValue)
{
    return text.IsEmpty() ? defaultValue : text.GetInt();
}

} // namespace

void KXString::SaveString(const wchar_t* text)
{
    const int length = GetLength(text);
    const KXFormatString header(L"(%d:", length);
    // A long record grows by a share of its length, or it would be copied again and again.
    Append4(header, header.GetLength(), text, length, L")", 1, nullptr, 0, std::max(kSaveGrowth, GetLength() / 2));
}

void KXString::SaveInt(int value)
{
    SaveString(KXIntString(value));
}

bool KXString::GetIsSave(const wchar_t* text)
{
    return ReadHeader(text).has_value();
}

KXString KXString::LoadString(const wchar_t* defaultText, bool remove)
{
    const std::optional<SavedValue> saved = ReadHeader(m_pData);
    if (!saved)
        return defaultText;
    const KXString text = Mid(saved->start, saved->length);
    // Goes by the length actually read, plus the closing bracket: "(2:ab)" loses 3 + 2 + 1 = 6
    // characters.
    if (remove)
        RemoveLeft(saved->start + text.GetLength() + 1);
    return text;
}

int KXString::LoadInt(int defaultValue, bool remove)
{
    return ToInt(LoadString(nullptr, remove), defaultValue);
}

bool KXString::LoadStringFast(int& position, KXString& out, const wchar_t* defaultText) const
{
    const bool readable = &out != this && position >= 0 && position < GetLength();
    if (const std::optional<SavedValue> saved = readable ? ReadHeader(m_pData + position) : std::nullopt)
    {
        const int start = position + saved->start;
        // Subtracting avoids the overflow that adding a huge claimed length could cause; the
        // strict comparison leaves room for the bracket.
        if (saved->length < GetLength() - start && m_pData[start + saved->length] == L')')
        {
            out.FromStringInMemoryFast(m_pData + start, saved->length);
            position = start + saved->length + 1;
            return true;
        }
    }
    // The position stays where it was, so the caller can try something else there.
    out = defaultText;
    return false;
}

int KXString::LoadIntFast(int& position, int defaultValue) const
{
    KXString text;
    LoadStringFast(position, text);
    return ToInt(text, defaultValue);
}
