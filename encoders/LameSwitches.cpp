#include "encoders/LameSwitches.h"

#include "encoders/ShellText.h"

#include <algorithm>
#include <cwchar>
#include <string_view>
#include <vector>

namespace
{

// The names of LAME's program. A word that is one of them, in any letter case and with any folder in front, names it.
constexpr const wchar_t* kLameNames[] = {L"lame", L"lame.exe"};

// Short switches that take a value, in the same word or the next.
constexpr std::wstring_view kShortWithValue = L"smqbBVe";
// Short switches about the input: raw samples, byte swapping, the raw sample rate.
constexpr std::wstring_view kShortAboutInput = L"rxs";
// The mode's values that make LAME take raw input for mono: mono, left, right.
constexpr std::wstring_view kMonoModes = L"mlr";

// Long switches that take the next word as their value.
constexpr const wchar_t* kLongWithValue[] = {L"--scale",
                                             L"--scale-l",
                                             L"--scale-r",
                                             L"--gain",
                                             L"--nogapout",
                                             L"--out-dir",
                                             L"--preset",
                                             L"--comp",
                                             L"--disptime",
                                             L"--abr",
                                             L"--lowpass",
                                             L"--lowpass-width",
                                             L"--highpass",
                                             L"--resample",
                                             L"--tt",
                                             L"--ta",
                                             L"--tl",
                                             L"--ty",
                                             L"--tc",
                                             L"--tn",
                                             L"--tg",
                                             L"--ti",
                                             L"--tv",
                                             L"--bitwidth",
                                             L"--buffer-constraint",
                                             L"--highpass-width",
                                             L"--pad-id3v2-size"};
// Long switches about the input: the raw samples' form, input that is not PCM, several inputs.
constexpr const wchar_t* kLongAboutInput[] = {L"--bitwidth",   L"--signed",   L"--unsigned", L"--little-endian",
                                              L"--big-endian", L"--mp1input", L"--mp2input", L"--mp3input",
                                              L"--decode",     L"--nogap"};

template <size_t Count>
bool GetIsIn(const wchar_t* const (&names)[Count], const KXString& name)
{
    return std::any_of(std::begin(names), std::end(names), [&](const wchar_t* listed) { return name == listed; });
}

// A word of the shell text, or an operator that ends a command.
struct Word
{
    int nStart = 0;
    int nEnd = 0;
    KXString strValue;    // Without its quotes.
    bool bLiteral = true; // Nothing in it is expanded by the shell.
    bool bRedirection = false;
    bool bOperator = false;
};

struct Words
{
    std::vector<Word> aryWords;
    // Text put behind the last word is read by the shell as words of the same command.
    bool bOpenAtEnd = true;
    // A redirection gives the command another standard input than the encoder's samples.
    bool bRedirectsInput = false;
};

Words SplitWords(const KXString& text)
{
    Words split;
    std::vector<Word>& words = split.aryWords;
    bool inWord = false;
    int redirectionAt = -1; // The last "<" or ">" of a redirection.
    bool targetAwaited = false;
    CShellScanner scanner;
    for (int index = 0; index < text.GetLength(); ++index)
    {
        const wchar_t c = text[index];
        const bool bare = scanner.GetIsBare();
        const auto quoting = scanner.GetQuoting();
        if (bare && (c == L' ' || c == L'\t'))
        {
            inWord = false;
        }
        else if (bare && std::wstring_view(L";&|()\n").find(c) != std::wstring_view::npos)
        {
            Word& word = words.emplace_back();
            word.nStart = index;
            word.nEnd = index + 1;
            word.bOperator = true;
            word.strValue += c;
            inWord = false;
        }
        else
        {
            if (!inWord)
                words.emplace_back().nStart = index;
            inWord = true;
            Word& word = words.back();
            word.nEnd = index + 1;
            const bool redirects = bare && (c == L'<' || c == L'>');
            word.bRedirection |= redirects;
            // A redirection's stream is the digit that is the whole word in front of its operator, or else the
            // standard input for "<" and the standard output for ">". Shells differ on a longer number, which some
            // take for a word of the command.
            if (redirects && redirectionAt != index - 1)
            {
                const bool numbered = word.nStart == index - 1 && text[index - 1] >= L'0' && text[index - 1] <= L'9';
                split.bRedirectsInput |= numbered ? text[index - 1] == L'0' : c == L'<';
            }
            if (redirects)
                redirectionAt = index;
            targetAwaited = redirects;
            word.bLiteral &= quoting == CShellScanner::EQuoting::Single || (c != L'$' && c != L'`');
        }
        scanner.Advance(c);
        // Quotes and the backslashes that escape are the shell's, not the word's. In double quotes a backslash escapes
        // only the characters that are special there, and stays before any other.
        const bool quotes = scanner.GetQuoting() != quoting && (c == L'"' || c == L'\'');
        const bool escapes = c == L'\\' && scanner.GetIsEscaped() &&
                             (quoting == CShellScanner::EQuoting::None ||
                              (index + 1 < text.GetLength() &&
                               std::wstring_view(L"$`\"\\\n").find(text[index + 1]) != std::wstring_view::npos));
        if (inWord && !quotes && !escapes)
            words.back().strValue += c;
    }
    split.bOpenAtEnd = scanner.GetIsBare() && !targetAwaited;
    return split;
}

// Only a whole word names LAME: a title that holds the name, or a path that ends in it, is not cut apart.
bool GetNamesLame(const Word& word)
{
    if (word.bRedirection || !word.bLiteral)
        return false;
    const KXString name = word.strValue.Mid(word.strValue.ReverseFindOneOf(L"/\\") + 1);
    return std::any_of(std::begin(kLameNames), std::end(kLameNames),
                       [&](const wchar_t* listed) { return name.IsEqualNoCase(listed); });
}

// A switch whose value is the next word, such as "--tt" or "-b". In a cluster, the first letter that takes a value
// takes the rest of the word.
bool GetTakesNextWord(const Word& word)
{
    const KXString& value = word.strValue;
    if (!word.bLiteral || value.GetLength() < 2 || value[0] != L'-')
        return false;
    if (value.BeginsWith(L"--"))
        return GetIsIn(kLongWithValue, value);
    for (int at = 1; at < value.GetLength(); ++at)
    {
        if (kShortWithValue.find(value[at]) != std::wstring_view::npos)
            return at == value.GetLength() - 1;
    }
    return false;
}

enum class EWordRole
{
    Other,
    Lame,     // One of LAME's own words.
    LameName, // Names LAME's program.
};

// The words of one command, which a text with an operator is not taken for.
std::vector<EWordRole> FindLameWords(const std::vector<Word>& words)
{
    std::vector<EWordRole> roles(words.size(), EWordRole::Other);
    bool inLame = false;
    bool found = false;
    bool target = false; // The word after a redirection that ends with its operator.
    bool value = false;  // The word after a switch that takes it, which names nothing even where it reads as a name.
    for (size_t i = 0; i < words.size(); ++i)
    {
        const Word& word = words[i];
        if (!target && !value && GetNamesLame(word))
        {
            roles[i] = EWordRole::LameName;
            inLame = found = true;
        }
        else if (inLame && !word.bRedirection && !target)
            roles[i] = EWordRole::Lame;
        target = word.bRedirection && (word.strValue.EndsWith(L'<') || word.strValue.EndsWith(L'>'));
        value = GetTakesNextWord(word);
    }
    if (found)
        return roles;

    // No name: the program goes in front of the text, which is all LAME's.
    for (size_t i = 0; i < words.size(); ++i)
        roles[i] = words[i].bRedirection ? EWordRole::Other : EWordRole::Lame;
    return roles;
}

struct Edit
{
    int nStart;
    int nEnd;
    KXString strText;
};

} // namespace

LameSwitches ReadLameSwitches(const KXString& text, const KXString& program)
{
    LameSwitches switches;
    // LAME's input and output go behind the text, and reach LAME only where the text is LAME's command alone.
    const Words split = SplitWords(text);
    const std::vector<Word>& words = split.aryWords;
    if (const auto found = std::find_if(words.begin(), words.end(), [](const Word& word) { return word.bOperator; });
        found != words.end())
    {
        const KXString shown = found->strValue == L"\n" ? KXString(L"a line break") : L'"' + found->strValue + L'"';
        switches.strRefusal = L"LAME's command line must be a single command, and " + shown +
                              L" would end it before the input and output that LAME is given behind it";
        return switches;
    }
    if (!split.bOpenAtEnd)
    {
        switches.strRefusal = L"LAME's command line ends in an open quote, a comment, an escape or a redirection, "
                              L"which would take in the input and output that LAME is given behind it";
        return switches;
    }
    if (split.bRedirectsInput)
    {
        switches.strRefusal = L"LAME's command line must not redirect LAME's standard input, which brings it the "
                              L"samples to encode";
        return switches;
    }
    const std::vector<EWordRole> roles = FindLameWords(words);
    std::vector<Edit> edits;
    for (size_t i = 0; i < words.size(); ++i)
    {
        if (roles[i] == EWordRole::LameName)
            edits.push_back({words[i].nStart, words[i].nEnd, program});
    }
    const bool named = !edits.empty();
    const auto remove = [&](size_t i) { edits.push_back({words[i].nStart, words[i].nEnd, {}}); };
    const auto lameValue = [&](size_t i) -> const KXString* {
        return i < words.size() && roles[i] == EWordRole::Lame ? &words[i].strValue : nullptr;
    };

    for (size_t i = 0; i < words.size(); ++i)
    {
        const KXString& value = words[i].strValue;
        if (roles[i] != EWordRole::Lame || !words[i].bLiteral || value.GetLength() < 2 || value[0] != L'-')
            continue;

        if (value.BeginsWith(L"--"))
        {
            const bool withValue = GetIsIn(kLongWithValue, value) && lameValue(i + 1);
            if (GetIsIn(kLongAboutInput, value))
            {
                remove(i);
                if (withValue)
                    remove(i + 1);
            }
            i += withValue;
            continue;
        }

        // A cluster of short switches, such as -hx or -mm; a switch with a value takes the rest of the word or the
        // next word.
        KXString kept = L"-";
        bool nextTaken = false;
        for (int at = 1; at < value.GetLength(); ++at)
        {
            const wchar_t letter = value[at];
            if (kShortWithValue.find(letter) == std::wstring_view::npos)
            {
                if (kShortAboutInput.find(letter) == std::wstring_view::npos)
                    kept += letter;
                continue;
            }
            KXString argument = value.Mid(at + 1);
            if (argument.IsEmpty() && lameValue(i + 1))
            {
                argument = *lameValue(i + 1);
                nextTaken = true;
            }
            if (letter == L'm')
                switches.bMono = !argument.IsEmpty() && kMonoModes.find(argument[0]) != std::wstring_view::npos;
            if (kShortAboutInput.find(letter) == std::wstring_view::npos)
            {
                kept += letter;
                kept += value.Mid(at + 1);
            }
            else if (nextTaken)
            {
                remove(i + 1);
            }
            break;
        }
        if (kept != value)
            edits.push_back({words[i].nStart, words[i].nEnd, kept == L"-" ? KXString() : GetDoubleQuoted(kept)});
        i += nextTaken;
    }

    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.nStart < b.nStart; });
    int copied = 0;
    for (const Edit& edit : edits)
    {
        switches.strText += text.Mid(copied, edit.nStart - copied) + edit.strText;
        copied = edit.nEnd;
    }
    switches.strText += text.Mid(copied);
    if (!named)
        switches.strText = program + L' ' + switches.strText;
    return switches;
}
