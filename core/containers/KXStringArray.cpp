#include "core/containers/KXStringArray.h"

#include "core/containers/KXMap.h"
#include "core/text/KXStringGlobals.h"

#include <algorithm>
#include <new>

namespace
{

constexpr int kSaveVersion = 1;

// Up to this many elements, comparing each pair is cheaper than building a set.
constexpr int kMaxComparedInPairs = 16;

// Walks over the pieces of a list.
class KXStringDelimiterScanner
{
public:
    KXStringDelimiterScanner(std::wstring_view list, std::wstring_view delimiter, bool trim)
        : m_strRest(list), m_strDelimiter(delimiter), m_bTrim(trim && FindDelimiter() != list.npos)
    {}

    bool Next(std::wstring_view& piece)
    {
        if (m_strRest.empty())
            return false;

        piece = m_strRest.substr(0, FindDelimiter());
        m_strRest.remove_prefix(std::min(piece.size() + m_strDelimiter.size(), m_strRest.size()));
        while (m_bTrim && !piece.empty() && KXStringGlobals::IsSpace(piece.back()))
            piece.remove_suffix(1);
        while (m_bTrim && !m_strRest.empty() && KXStringGlobals::IsSpace(m_strRest.front()))
            m_strRest.remove_prefix(1);
        return true;
    }

    void FillStringArray(KXStringArray& array)
    {
        for (std::wstring_view piece; Next(piece);)
            array.Add(KXString(piece));
    }

private:
    size_t FindDelimiter() const { return m_strDelimiter.empty() ? m_strRest.npos : m_strRest.find(m_strDelimiter); }

    std::wstring_view m_strRest;
    std::wstring_view m_strDelimiter;
    bool m_bTrim;
};

bool GetMatches(const KXString& element, const KXString& text, bool caseSensitive, bool exact)
{
    if (exact)
        return element.IsEqual(text, caseSensitive);
    return (caseSensitive ? element.Find(text) : element.FindNoCase(text)) >= 0;
}

} // namespace

bool KXStringArray::InitFromList(const wchar_t* list, const wchar_t* delimiter, bool trim, bool emptyGivesNothing)
{
    // The list may be one of the elements.
    KXStringArray pieces;
    pieces.SetGrowBy(m_nGrowBy);
    KXStringDelimiterScanner(list ? list : L"", delimiter ? delimiter : L"", trim).FillStringArray(pieces);
    if (pieces.IsEmpty() && !emptyGivesNothing)
        pieces.Add({});
    Swap(pieces);
    return true;
}

bool KXStringArray::InitFromPath(const wchar_t* path, wchar_t separator)
{
    InitFromList(path, KXString(&separator, 1));
    if (GetLast().IsEmpty())
        RemoveAt(GetCount() - 1);
    return true;
}

bool KXStringArray::Load(const KXString& text)
{
    const KXString saved = text; // It may be one of the elements.
    RemoveAll();

    int position = 0;
    KXString item;
    if (saved.LoadIntFast(position) != kSaveVersion || !saved.LoadStringFast(position, item))
        return false;
    for (int count = item.GetInt(); count > 0; count--)
    {
        if (!saved.LoadStringFast(position, item))
            return false;
        Add(item);
    }
    return true;
}

KXString KXStringArray::GetList(const wchar_t* separator, bool reverse, int limit, bool* cut) const
{
    const int count = limit < 0 ? GetCount() : std::min(limit, GetCount());
    if (cut)
        *cut = count < GetCount();
    if (count < 2)
        return count == 1 ? GetAt(0) : KXString();

    const int separatorLength = KXString::GetLength(separator);
    int64_t length = int64_t{separatorLength} * (count - 1);
    for (int index = 0; index < count; index++)
        length += (*this)[index].GetLength();
    if (length >= INT_MAX)
        throw std::bad_alloc();

    KXString list;
    wchar_t* out = list.GetBuffer(static_cast<int>(length));
    for (int index = 0; index < count; index++)
    {
        const KXString& element = (*this)[reverse ? count - 1 - index : index];
        out = std::copy_n(separator, index > 0 ? separatorLength : 0, out);
        out = std::copy(element.begin(), element.end(), out);
    }
    list.ReleaseBuffer(static_cast<int>(length));
    return list;
}

KXString KXStringArray::GetList(wchar_t separator, bool reverse) const
{
    return GetList(KXString(&separator, 1), reverse);
}

KXString KXStringArray::GetLast() const
{
    return IsEmpty() ? KXString() : KXArray::GetLast();
}

int KXStringArray::FindString(const KXString& text, bool caseSensitive, bool exact) const
{
    for (int index = 0; index < GetCount(); index++)
    {
        if (GetMatches((*this)[index], text, caseSensitive, exact))
            return index;
    }
    return -1;
}

bool KXStringArray::ContainsString(const KXString& text, bool caseSensitive, bool exact) const
{
    return FindString(text, caseSensitive, exact) >= 0;
}

void KXStringArray::RemoveString(const KXString& text, bool caseSensitive, bool exact)
{
    // By value: the text may be one of the elements.
    RemoveIf([=](const KXString& element) { return GetMatches(element, text, caseSensitive, exact); });
}

int KXStringArray::FindStringByOverallCharacterIndex(int index, int* offset) const
{
    int element = 0;
    for (; index >= 0 && element < GetCount() && index >= (*this)[element].GetLength(); element++)
        index -= (*this)[element].GetLength();

    const bool found = index >= 0 && element < GetCount();
    if (offset)
        *offset = found ? index : -1;
    return found ? element : -1;
}

void KXStringArray::RemoveDuplicates()
{
    if (GetCount() > kMaxComparedInPairs)
    {
        KXStringCRCUniqueList<false> seen;
        RemoveIf([&](const KXString& element) { return !seen.AddString(element); });
        return;
    }
    for (int index = GetCount() - 1; index > 0; index--)
    {
        if (FindString((*this)[index], /*caseSensitive=*/false) < index)
            RemoveAt(index);
    }
}
