#pragma once

#include "core/containers/KXArray.h"
#include "core/text/KXString.h"

class KXStringArray : public KXArray<KXString, const KXString&, false>
{
public:
    using KXArray::KXArray;

    // Empty pieces are kept, except behind a delimiter at the very end. `trim` drops the white space next to
    // delimiters and behind the last piece; a list without a delimiter is never trimmed.
    bool InitFromList(const wchar_t* list, const wchar_t* delimiter, bool trim = false, bool emptyGivesNothing = true);
    bool InitFromPath(const wchar_t* path, wchar_t separator = L'/');
    // From the save form: version 1, the count, the strings.
    bool Load(const KXString& text);

    // Joins the first `limit` elements (all when negative). `cut` tells whether any were left out.
    KXString GetList(const wchar_t* separator, bool reverse = false, int limit = -1, bool* cut = nullptr) const;
    KXString GetList(wchar_t separator, bool reverse = false) const;
    // Empty for an empty array.
    KXString GetLast() const;

    // An element matches when it equals the text (`exact`) or contains it.
    int FindString(const KXString& text, bool caseSensitive = true, bool exact = true) const;
    bool ContainsString(const KXString& text, bool caseSensitive = true, bool exact = true) const;
    void RemoveString(const KXString& text, bool caseSensitive = true, bool exact = true);

    // The element holding a character when all are laid end to end, and the character's offset in it; or -1 for both.
    int FindStringByOverallCharacterIndex(int index, int* offset = nullptr) const;

    // Keeps the first of the elements that are equal without regard to case.
    void RemoveDuplicates();
    // In a comparison mode of the host's string helper. Without the helper the order stays.
    void SortAscending(int mode);
};
