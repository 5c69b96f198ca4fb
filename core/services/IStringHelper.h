#pragma once

#include "core/text/KXString.h"

// Searches and compares texts as a reader would. Any thread may call; a null text counts as empty.
class IStringHelper
{
public:
    enum EFindFlags
    {
        FIND_NO_CASE = 0x3,
        FIND_NO_ACCENTS = 0x8,
        FIND_AT_START = 0x10000,
        FIND_AT_WORD_START = 0x40000,
        FIND_WHOLE_WORD = 0x80000,
    };

    enum ECompareModes
    {
        COMPARE_EXACT = 0,
        COMPARE_NO_CASE = 0x1,         // Accents only break ties.
        COMPARE_NATURAL = 0x4,         // The same, and runs of digits compare by their value.
        COMPARE_BY_CODE_POINT = 0x200, // With either: an accented letter does not sort beside its base letter.
    };

    enum EFindPurposes
    {
        FIND_PURPOSE_USER_SEARCH = 1,
    };

    // The index of the first match, which is as long as the pattern, or -1.
    virtual int Find(const wchar_t* text, const wchar_t* pattern, int flags = FIND_NO_CASE) = 0;
    virtual int GetFindFlags(int purpose) = 0;

    // Negative, 0 or positive, over at most `length` characters when that is not negative.
    virtual int Compare(const wchar_t* first, const wchar_t* second, int mode = COMPARE_NO_CASE, bool ascending = true,
                        int length = -1) = 0;

    // Whether the item's text begins with what the user typed, whatever the case and accents.
    virtual bool GetMatchesTypedNavigation(const wchar_t* itemText, const wchar_t* typed) = 0;

    // One character for each accented form of the letter.
    virtual KXXString GetAccentedVariants(wchar_t letter) = 0;

    // In place; the length stays.
    virtual void RemoveAccents(wchar_t* text) = 0;

    // Whether the text is free of invalid characters, and of control characters other than tabs and line breaks.
    virtual bool GetIsAcceptableText(const wchar_t* text) = 0;

protected:
    ~IStringHelper() = default;
};
