/*
 * Declares the text helper behind IStringHelper: searching, comparing, typed navigation, accents
 * and a text check.
 */
#pragma once

#include "core/services/IStringHelper.h"

// Follows Unicode's tables, whatever the locale.
class StringHelper final : public IStringHelper
{
public:
    int Find(const wchar_t* text, const wchar_t* pattern, int flags) override;
    // The argument is ignored, so a search that takes its flags from here ignores case.
    int GetFindFlags(int) override { return FIND_NO_CASE; }
    int Compare(const wchar_t* first, const wchar_t* second, int mode, bool ascending, int length) override;
    bool GetMatchesTypedNavigation(const wchar_t* itemText, const wchar_t* typed) override;
    KXXString GetAccentedVariants(wchar_t letter) override;
    void RemoveAccents(wchar_t* text) override;
    bool GetIsAcceptableText(const wchar_t* text) override;
};
