/*
 * Quotes text for a shell command line and follows, one character at a time, which quoting a
 * command line has open. Advance keeps a stack of the characters that will close each open
 * construct; the getters read the top of that stack and a few flags about the last character. The
 * answers hold only if each character goes through Advance, in order, from the start of the line.
 */
#include "encoders/ShellText.h"

#include <utility>

KXString GetDoubleQuoted(const KXString& text)
{
    KXString quoted = L"\"";
    for (const wchar_t c : text)
    {
        // These four keep a meaning inside double quotes, so a$b becomes "a\$b"; a single quote
        // has none there and passes unchanged.
        if (c == L'"' || c == L'\\' || c == L'$' || c == L'`')
            quoted += L'\\';
        quoted += c;
    }
    return quoted + L'"';
}

KXString GetFilenameArgument(const KXString& filename)
{
    return filename.BeginsWith(L'-') ? L"./" + filename : filename;
}

void CShellScanner::Advance(wchar_t c)
{
    // Each of these flags holds for one character only, so all are cleared before the first return
    // and set again below where c calls for it.
    const bool afterDollar = std::exchange(m_bAfterDollar, false);
    const bool afterLess = std::exchange(m_bAfterLess, false);
    const bool atWordStart = std::exchange(m_bAtWordStart, false);
    if (std::exchange(m_bEscaped, false))
        return;

    // A comment runs to the end of the line, or to the backquote that ends the command it is part of.
    if (m_bInComment)
    {
        if (c == L'\n')
        {
            m_bInComment = false;
            m_bAtWordStart = true;
        }
        else if (c == L'`' && GetIsInside(L'`'))
        {
            m_bInComment = false;
            m_aryClosers.pop_back();
        }
        return;
    }
    if (c == L'#' && atWordStart)
    {
        m_bInComment = true;
        return;
    }

    const EQuoting quoting = GetQuoting();
    if (c == L'<' && quoting == EQuoting::None)
    {
        m_bLost |= afterLess;
        m_bAfterLess = true;
    }

    // After a subshell, unlike after a substitution, a new word begins.
    const bool endsSubshell = c == L')' && GetIsInside(kSubshell);
    // An opening "(" equals kSubshell, so without the first test a nested "(" would close the
    // subshell around it. "$((" pushes ")" and then kSubshell, and "))" pops both.
    if ((c != kSubshell && GetIsInside(c)) || endsSubshell)
        m_aryClosers.pop_back();
    else if (quoting == EQuoting::Single)
        return;
    else if (c == L'\\')
        m_bEscaped = true;
    else if (c == L'$')
        m_bAfterDollar = true;
    else if (c == L'(' && afterDollar)
        m_aryClosers.push_back(L')');
    else if (c == L'(' && quoting == EQuoting::None)
        m_aryClosers.push_back(kSubshell);
    else if (c == L'"' || c == L'`' || (c == L'\'' && quoting == EQuoting::None))
        m_aryClosers.push_back(c);

    m_bAtWordStart = GetQuoting() == EQuoting::None &&
                     (endsSubshell || std::wstring_view(L" \t\n;&|(").find(c) != std::wstring_view::npos);
}

CShellScanner::EQuoting CShellScanner::GetQuoting() const
{
    if (GetIsInside(L'\''))
        return EQuoting::Single;
    return GetIsInside(L'"') ? EQuoting::Double : EQuoting::None;
}
