#pragma once

#include "core/text/KXString.h"

#include <vector>

// The text as one word for the shell, in double quotes.
KXString GetDoubleQuoted(const KXString& text);

// A relative name that begins with "-" would be taken for a switch.
KXString GetFilenameArgument(const KXString& filename);

// Follows a command line character by character, and knows the quoting that is in force behind the last one.
class CShellScanner
{
public:
    enum class EQuoting
    {
        None,
        Single,
        Double,
    };

    void Advance(wchar_t c);

    EQuoting GetQuoting() const;
    // A backslash waits for its character.
    bool GetIsEscaped() const { return m_bEscaped; }
    // Outside all quotes, and not in the middle of a word.
    bool GetIsAtWordStart() const { return m_bAtWordStart && !m_bLost; }
    // Outside all quotes, substitutions and comments, and not behind a backslash or a dollar sign: text put here is
    // read by the shell on its own.
    bool GetIsBare() const
    {
        return m_aryClosers.empty() && !m_bEscaped && !m_bAfterDollar && !m_bInComment && !m_bLost;
    }

private:
    bool GetIsInside(wchar_t closer) const { return !m_aryClosers.empty() && m_aryClosers.back() == closer; }

    // Stands for the ")" that ends a subshell.
    static constexpr wchar_t kSubshell = L'(';

    // What ends each open quote, substitution and subshell. Quoting starts afresh inside each of the last two.
    std::vector<wchar_t> m_aryClosers;
    bool m_bEscaped = false;
    bool m_bAfterDollar = false;
    bool m_bAtWordStart = true;
    bool m_bInComment = false;
    bool m_bAfterLess = false;
    // The body of a here-document is not followed, so from its "<<" on the quoting is only a guess.
    bool m_bLost = false;
};
