#pragma once

#include "core/containers/KXPtr.h"
#include "core/text/KXStringBuffer.h"
#include "core/text/KXXString.h"

#include <climits>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

class KXBuffer;
class KXStringArray;
template <class T>
class KXNumberArray;

enum KXSTRING_ENCODING
{
    KXSTRING_ENCODING_DETECT = 0,
    KXSTRING_ENCODING_ANSI = 1,
    KXSTRING_ENCODING_UTF8 = 2,  // A byte-order mark becomes U+FEFF.
    KXSTRING_ENCODING_UTF16 = 3, // Little-endian unless a mark says otherwise.
    KXSTRING_ENCODING_UTF8_SKIP_MARK = 5,
    KXSTRING_ENCODING_UTF32 = 6, // Little-endian unless a mark says otherwise.
};

// Text as NUL-terminated UTF-32. Copies share one buffer until one of them is written, so copying is cheap, and
// different strings may be used on different threads; one string may not. Positions and counts are in characters, a
// search that finds nothing gives -1, and a null text counts as empty.
class KXString
{
public:
    class CFormatArgument;

    enum EIntegerFlags
    {
        kIntLowerCase = 1,
        kIntPlusSign = 2,
        kIntHexPrefix = 4,
        kIntGrouping = 8,
        kIntOrdinal = 16,
        kIntPadWithSpaces = 32,
    };

    enum EDecimalFlags
    {
        kDecimalAlwaysPoint = 1, // Otherwise the separator is the locale's.
        kDecimalPlusSign = 2,
        kDecimalOmitZero = 4, // ".5"
    };

    enum EHtmlifyFlags
    {
        kHtmlApostrophe = 4,
        kHtmlQuote = 8,
        kHtmlControls = 16,
        kHtmlControlsAsQuestionMarks = 32, // Together with kHtmlControls.
    };

    enum ERecursiveSpanModes
    {
        kSpansFlat = 0,            // A span ends at the first closing delimiter.
        kSpansNested = 1,          // Delimiters nest, and GetAllSpans also reports the inner spans.
        kSpansNestedOutermost = 2, // Delimiters nest, and GetAllSpans skips the inner spans.
    };

    enum ETokenTypes
    {
        kTokenNone = 0,
        kTokenWhitespace = 1,
        kTokenWord = 2,
        kTokenDigits = 3,
        kTokenOther = 4,
    };

    KXString();
    KXString(const wchar_t* text);
    KXString(const wchar_t* text, int length); // Exactly that many characters.
    KXString(const KXString& other);
    KXString(const KXXString& text);
    explicit KXString(std::wstring_view text);
    explicit KXString(std::string_view utf8);
    ~KXString();

    KXString& operator=(const KXString& other);
    KXString& operator=(const wchar_t* text);
    KXString& operator=(const KXXString& text);

    // Reading. The conversion also gives string[index], up to and including the terminator.

    operator const wchar_t*() const { return m_pData; }
    explicit operator bool() const = delete;
    const wchar_t* GetString() const { return m_pData; }
    std::wstring_view GetView() const { return {m_pData, static_cast<size_t>(GetLength())}; }
    std::string ToUTF8() const;
    // The bytes of a path as the system has them: what a listing escaped goes back to its own bytes.
    std::string ToFileSystemName() const;
    int GetLength() const { return GetHeader()->m_nLength; }
    static int GetLength(const wchar_t* text);
    int GetCapacity() const { return GetHeader()->m_nCapacity; }
    bool IsEmpty() const { return GetLength() == 0; }
    wchar_t GetAt(int index) const { return index >= 0 && index < GetLength() ? m_pData[index] : L'\0'; }
    const wchar_t* begin() const { return m_pData; }
    const wchar_t* end() const { return m_pData + GetLength(); }
    wchar_t* AllocSysString() const;

    // Writing in place.

    void Empty();
    void SetAt(int index, wchar_t c);
    // The characters, writable until ReleaseBuffer, with room for `length` (-1: the present ones) and a terminator.
    wchar_t* GetBuffer(int length = -1, bool exact = false, bool keep = true);
    // -1 measures up to the first NUL.
    void ReleaseBuffer(int length = -1);

    // Appending and inserting. The text may lie in this string.

    KXString& operator+=(const KXString& text);
    KXString& operator+=(const wchar_t* text);
    KXString& operator+=(wchar_t c);
    void Append(const KXString& text) { *this += text; }
    // A growBy of 1 or more grows the buffer to a multiple of it.
    void Append(const wchar_t* text, int length, int growBy = -1);
    void Append4(const wchar_t* text1, int length1, const wchar_t* text2, int length2, const wchar_t* text3 = nullptr,
                 int length3 = 0, const wchar_t* text4 = nullptr, int length4 = 0, int growBy = -1);
    // Puts copies of the character in front.
    void AppendLeft(wchar_t c, int count);
    // Both give the new length, and ignore an index outside 0..length.
    int Insert(int index, wchar_t c);
    int Insert(int index, const wchar_t* text);

    // Parts. Positions and counts are clamped to the text.

    KXString Left(int count) const;
    KXString Right(int count) const;
    KXString Mid(int start) const;
    KXString Mid(int start, int count) const;
    // Up to the first, or behind the last, character of the set. Without one: all of the text, or nothing.
    KXString SpanExcluding(const KXString& set, bool wholeWhenNone = true, bool includeDelimiter = false,
                           int start = 0) const;
    KXString SpanExcludingReverse(const KXString& set, bool wholeWhenNone = true, bool includeDelimiter = false) const;

    // Comparing. Mind the sense of each flag.

    bool IsEqual(const wchar_t* text, bool caseSensitive = true) const;
    bool IsEqualNoCase(const wchar_t* text) const { return IsEqual(text, /*caseSensitive=*/false); }
    int Compare(const wchar_t* text, bool caseSensitive = true) const;
    // 0 when the string begins, or ends, with the text.
    int CompareLeft(const wchar_t* text, bool caseSensitive = true, int resultIfEmpty = -1) const;
    int CompareRight(const wchar_t* text, bool caseSensitive = true, int resultIfEmpty = -1) const;
    // An empty text never matches.
    bool BeginsWith(const wchar_t* text, bool noCase = false) const;
    bool EndsWith(const wchar_t* text, bool noCase = false) const;
    bool BeginsWith(wchar_t c, bool noCase = false) const;
    bool EndsWith(wchar_t c, bool noCase = false) const;
    static uint32_t GetHash(const wchar_t* text, bool noCase = false);

    friend bool operator==(const KXString& a, const KXString& b) { return a.GetView() == b.GetView(); }
    friend bool operator==(const KXString& a, const wchar_t* b) { return a.IsEqual(b); }
    friend std::strong_ordering operator<=>(const KXString& a, const KXString& b)
    {
        return a.GetView().compare(b.GetView()) <=> 0;
    }
    friend std::strong_ordering operator<=>(const KXString& a, const wchar_t* b) { return a.Compare(b) <=> 0; }

    // Searching. A forward search from a start outside the text finds nothing; a backward one starts at the end.

    int Find(const wchar_t* text, int start = 0) const;
    int Find(wchar_t c, int start = 0) const;
    // Asks the host's string helper, and finds nothing without it.
    int FindNoCase(const wchar_t* text, int start = 0, bool returnEnd = false) const;
    int FindOneOf(const wchar_t* set, int start = 0) const;
    int ReverseFind(wchar_t c, int start = -1) const;
    int ReverseFind(const wchar_t* text, bool caseSensitive = true) const;
    int ReverseFindOneOf(const wchar_t* set, int start = -1) const;
    int GetSubAppearanceCount(const wchar_t* text, bool caseSensitive = true) const;

    // Spans between delimiters, as half-open ranges.

    bool GetSpanOffsets(int& start, int& end, const wchar_t* open, const wchar_t* close, bool caseSensitive = true,
                        int from = 0, bool includeDelimiters = false, ERecursiveSpanModes mode = kSpansFlat,
                        bool toEndWhenUnclosed = false) const;
    KXString GetSpan(const wchar_t* open, const wchar_t* close, bool caseSensitive = true, int from = 0,
                     bool includeDelimiters = false, bool toEndWhenUnclosed = false,
                     ERecursiveSpanModes mode = kSpansFlat) const;
    bool GetAllSpans(KXNumberArray<int>& out, const wchar_t* open, const wchar_t* close, bool caseSensitive = true,
                     int from = 0, bool includeDelimiters = false, ERecursiveSpanModes mode = kSpansFlat,
                     bool clear = true) const;
    int RemoveSpans(const wchar_t* open, const wchar_t* close, bool caseSensitive = true, int from = 0,
                    bool includeDelimiters = true);
    // `count` pairs of start and end, in ascending order of their starts. They may overlap.
    int RemoveSpans(const int* spans, int count);

    // Removing. `including` also removes the character found or named.

    int Remove(wchar_t c);
    void RemoveMid(int index, int count);
    void RemoveLeftAndRight(int left, int right);
    void RemoveLeft(int count) { RemoveLeftAndRight(count, 0); }
    void RemoveRight(int count) { RemoveLeftAndRight(0, count); }
    bool RemoveBefore(wchar_t c, bool including);
    bool RemoveBeforeIndex(int index, bool including);
    bool RemoveAfter(wchar_t c, bool including, int start = 0);
    void RemoveAfterIndex(int index, bool including);
    bool RemoveAfterReverse(wchar_t c, bool including);
    KXString& Trim();
    KXString& Trim(const wchar_t* set);
    KXString& TrimLeft(wchar_t c);
    KXString& TrimLeft(const wchar_t* set);
    KXString& TrimRight(const wchar_t* set);

    // Replacing. Each gives the number of hits. Without the host's string helper, case always matters.

    // One pass: the earliest match wins, then the first pattern. Each hit becomes `before`, its replacement (or its
    // own text, with keepMatchedText) and `after`.
    int Replace(const wchar_t* const* from, const wchar_t* const* to, int count, bool caseSensitive = true,
                int maximum = INT_MAX, bool keepMatchedText = false, const wchar_t* before = nullptr,
                const wchar_t* after = nullptr);
    int Replace(const wchar_t* from, const wchar_t* to);
    int Replace(wchar_t from, wchar_t to);
    int ReplaceNoCase(const wchar_t* from, const wchar_t* to, int maximum = INT_MAX);
    int ReplaceMultiple(const KXStringArray& from, const KXStringArray& to, bool caseSensitive = true);

    // Whole-text transforms.

    KXString& Upper();
    KXString& Lower();
    // `tidy` drops the breaks at both ends and collapses runs of them.
    void FixLineBreaks(bool tidy, const KXString& lineBreak);
    // "Song", "Song (1)", "Song (2)", ...
    void IncrementString(bool restart = false);
    bool OutputDebugString(bool newLine = true) const;

    // Paths: the operations of KXFilename with the same names.

    void FixDirectoryPath(wchar_t separator = L'/');
    void AddDirectory(const KXString& folder);
    void IncrementFilename(bool restart = false);

    // Encodings. Bytes that are not valid UTF-8 become the characters of their values. Lengths may be -1 for "up to
    // the terminator", and a zero unit always ends the text.

    void FromUTF8(const unsigned char* text);
    void FromUTF8(const char* text) { FromUTF8(reinterpret_cast<const unsigned char*>(text)); }
    // For text that was read as one character per byte.
    void FromUTF8(const KXString& text);
    void FromUTF8NoNullTermination(const unsigned char* text, int byteCount);
    void FromUTF8NoNullTermination(const char* text, int byteCount)
    {
        FromUTF8NoNullTermination(reinterpret_cast<const unsigned char*>(text), byteCount);
    }
    // The units need not be aligned.
    void FromUTF16(const unsigned short* units, int length = -1, bool detectMark = false, bool swap = false);
    void FromUTF32(const wchar_t* units, int length = -1, bool detectMark = false, bool swap = false);
    void FromUTFN(const wchar_t* units, int length = -1, bool detectMark = false, bool swap = false)
    {
        FromUTF32(units, length, detectMark, swap);
    }
    void FromANSI(const char* text, int length = -1, bool stopAtNull = true, unsigned codePage = 0);
    void FromBSTR(const wchar_t* text, bool free);
    // Exactly that many characters, NULs included.
    void FromStringInMemoryFast(const wchar_t* text, int length);
    // From a string of the platform layer, which keeps them as UTF-8.
    void FromStringApple(std::string_view text) { *this = KXString(text); }
    bool FromBuffer(const KXBuffer& buffer, KXSTRING_ENCODING encoding = KXSTRING_ENCODING_DETECT,
                    bool removeNulls = false);
    // A terminated copy of the non-zero units, to be freed with delete[]. For char, unsigned short and wchar_t.
    template <class Unit>
    static Unit* RemovePrematureNulls(const Unit* units, int count);
    void GetUTF8(KXPtr<char>& out) const;
    // Characters above 255 become "?".
    void GetANSI(KXPtr<char>& out, unsigned codePage = 0) const;

    // Base64.

    void FromBinary(const void* data, int size, bool lineBreaks = false);
    bool ToBinary(KXBuffer& out) const;

    // Formatting. It looks like printf but is not: a width is a number's least count of digits (zero-padded; "% 5d"
    // pads with spaces) and a text's greatest length; there is no "-" flag and no "ll", as every integer has 64 bits.

    // Without arguments the format is copied as it stands, "%%" included.
    void Format(const wchar_t* format) { FormatV(format, nullptr, 0); }
    template <class... Arguments>
    void Format(const wchar_t* format, const Arguments&... arguments);
    template <class... Arguments>
    void AppendFormat(const wchar_t* format, const Arguments&... arguments);
    void FormatV(const wchar_t* format, const CFormatArgument* arguments, int count);
    void AppendFormatV(const wchar_t* format, const CFormatArgument* arguments, int count);

    // Reading numbers never fails: it clamps, and stops at the first character that does not belong.

    int GetInt() const;
    unsigned GetUInt() const;
    int64_t GetInt64() const;
    uint64_t GetUInt64() const;
    unsigned GetHex() const;
    void* GetPointer() const;
    double GetDouble() const { return GetDouble(m_pData); }
    // With anySeparator both "." and "," start the fraction; otherwise the one that is not the locale's is skipped.
    static double GetDouble(const wchar_t* text, int* stop = nullptr, bool anySeparator = true,
                            int maximumLength = INT_MAX, bool allowExponent = true);
    static wchar_t GetDecimalPointCharacter();

    // Writing numbers, with EIntegerFlags or EDecimalFlags. Decimals of -1 mean as many as needed, up to 16.

    void FromInt(int64_t value, int minimumDigits = 0, int base = 10, int flags = 0)
    {
        FromIntStatic(*this, value, minimumDigits, base, flags);
    }
    void FromUInt(unsigned value, int minimumDigits = 0, int base = 10, int flags = 0)
    {
        FromIntStatic(*this, value, minimumDigits, base, flags);
    }
    void FromDecimal(double value, int decimals = -1, bool fixed = false, int minimumIntegerDigits = 0, int flags = 0)
    {
        FromDecimalStatic(*this, value, decimals, fixed, minimumIntegerDigits, flags);
    }
    void FromPointer(const void* pointer);
    void FromCharacter(wchar_t c);
    static void FromIntStatic(KXString& out, int64_t value, int minimumDigits = 0, int base = 10, int flags = 0);
    // Both advance the position and write no terminator, but leave room for one. What does not fit becomes "?".
    static void FromIntStatic(wchar_t* buffer, int bufferSize, int& position, int64_t value, int minimumDigits,
                              int base, int flags);
    static void FromUIntStatic(wchar_t* buffer, int bufferSize, int& position, uint64_t value, int minimumDigits,
                               int base, int flags);
    static void FromDecimalStatic(KXString& out, double value, int decimals = -1, bool fixed = false,
                                  int minimumIntegerDigits = 0, int flags = 0);

    // The save form, "(3:abc)": values of any content one after another.

    void SaveString(const wchar_t* text);
    void SaveInt(int value);
    static bool GetIsSave(const wchar_t* text);
    // The first value, which `remove` cuts off this string.
    KXString LoadString(const wchar_t* defaultText = nullptr, bool remove = true);
    int LoadInt(int defaultValue = 0, bool remove = true);
    // The value at the position, which moves behind it. After a failure the position is of no use.
    bool LoadStringFast(int& position, KXString& out, const wchar_t* defaultText = nullptr) const;
    int LoadIntFast(int& position, int defaultValue = 0) const;

    // Tokens and patterns. Types are ETokenTypes; with wordCharacters "it's" and "well-known" are single words.

    void Tokenize(KXStringArray& tokens, KXNumberArray<int>& types, bool skipWhitespace, bool wordCharacters) const;
    KXString GetTokenContainingCharacterIndex(int index, int* type, int* start, bool wordCharacters) const;
    // One element a character: \# digit, \a letter, \$ either, \h hexadecimal digit, \\ backslash, \? anything.
    bool PatternMatch(const wchar_t* pattern, bool caseSensitive = true) const;
    bool Validate(bool letters, bool digits, const KXString& extra, int minimumLength, int maximumLength) const;

    // Escaping.

    // Percent-encoding of the UTF-8 form, with any escape character. A byte that a name holds outside UTF-8 is written
    // as that byte, and read back as it was, so that a text keeps every byte it came with; read also from the UTF-8 of
    // the character that stands for it, which is how settings stored by earlier versions hold such a byte.
    void Hexify(wchar_t escape = L'%');
    // With the guard it is the exact inverse of Hexify; without, a decoded escape character is decoded again.
    void Dehexify(wchar_t escape = L'%', bool guardEscapedEscapes = true, bool plusIsSpace = false);
    static bool GetHexifyCharacter(wchar_t c);
    void AppendCharacterWithHexify(wchar_t c, wchar_t escape);
    // Whether the `count` characters before `end` match a pattern in which 0 is anything and 1 a hexadecimal digit.
    static bool GetDecodeStringTokenMatches(const wchar_t* text, int end, const wchar_t* pattern, int count);
    void Htmlify(int flags = 0);
    void Dehtmlify();
    bool Escape(const KXString& characters, wchar_t escape = L'\\');
    // The text as one word for the shell, quotes included.
    KXString GetUnixShellEscaped() const;

private:
    KXStringBuffer* GetHeader() const { return KXStringBuffer::FromCharacters(m_pData); }
    bool GetHolds(const wchar_t* text) const;
    void Adopt(wchar_t* characters);
    void MapCharacters(wchar_t (*map)(wchar_t));
    void Splice(int index, std::initializer_list<std::wstring_view> texts, int growBy);

    wchar_t* m_pData;
};

KXString operator+(const KXString& left, const KXString& right);
KXString operator+(const KXString& left, const wchar_t* right);
KXString operator+(const KXString& left, wchar_t right);
KXString operator+(const wchar_t* left, const KXString& right);
KXString operator+(wchar_t left, const KXString& right);

template <class Traits>
std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& stream, const KXString& text)
{
    return stream << text.ToUTF8();
}

// One typed argument of the formatter. It borrows a text, so it must not outlive the statement that made it.
class KXString::CFormatArgument
{
public:
    enum EType
    {
        kNone = 0,
        kUTF8 = 1,
        kWide = 2,
        kString = 3,
        kInteger = 4,
        kDouble = 5,
    };

    CFormatArgument() : m_nType(kNone), m_nInteger(0) {}
    CFormatArgument(const char* text) : m_nType(kUTF8), m_pUTF8(text) {}
    CFormatArgument(const std::string& text) : CFormatArgument(text.c_str()) {}
    CFormatArgument(const wchar_t* text) : m_nType(kWide), m_pWide(text) {}
    CFormatArgument(const KXXString& text) : CFormatArgument(text.Get()) {}
    CFormatArgument(const KXString& text) : m_nType(kString), m_pString(&text) {}
    CFormatArgument(const void* pointer) : m_nType(kInteger), m_nInteger(reinterpret_cast<intptr_t>(pointer)) {}
    CFormatArgument(double value) : m_nType(kDouble), m_dDouble(value) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    CFormatArgument(T value) : m_nType(kInteger), m_nInteger(static_cast<int64_t>(value))
    {}

    EType m_nType;
    union
    {
        const char* m_pUTF8;
        const wchar_t* m_pWide;
        const KXString* m_pString;
        int64_t m_nInteger;
        double m_dDouble;
    };
};

template <class... Arguments>
void KXString::Format(const wchar_t* format, const Arguments&... arguments)
{
    FormatV(format, std::initializer_list<CFormatArgument>{CFormatArgument(arguments)...}.begin(),
            sizeof...(arguments));
}

template <class... Arguments>
void KXString::AppendFormat(const wchar_t* format, const Arguments&... arguments)
{
    // The closing argument keeps the list from being null, which would mean "do not expand".
    AppendFormatV(format, std::initializer_list<CFormatArgument>{CFormatArgument(arguments)..., {}}.begin(),
                  sizeof...(arguments));
}

namespace KXStringFormat
{

// Appends the expansion to `out`, which neither the format nor an argument may refer to.
void BuildFormatString(const wchar_t* format, const KXString::CFormatArgument* arguments, int count, KXString& out);

} // namespace KXStringFormat

// A formatted text. The format is expanded even when there are no arguments.
class KXFormatString : public KXString
{
public:
    template <class... Arguments>
    explicit KXFormatString(const wchar_t* format, const Arguments&... arguments)
    {
        AppendFormat(format, arguments...);
    }
};

// The text of an integer of any type, with KXString::EIntegerFlags.
class KXIntString : public KXString
{
public:
    template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    explicit KXIntString(T value, int minimumDigits = 0, int base = 10, int flags = 0)
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(uint64_t))
            FromUInt64(value, minimumDigits, base, flags);
        else
            FromInt(static_cast<int64_t>(value), minimumDigits, base, flags);
    }

private:
    void FromUInt64(uint64_t value, int minimumDigits, int base, int flags);
};

// The UTF-8 form of a text for as long as a C string is needed.
class KXStringUTF8
{
public:
    explicit KXStringUTF8(const KXString& text) : m_strBytes(text.ToUTF8()) {}

    operator const char*() const { return m_strBytes.c_str(); }
    const char* Get() const { return m_strBytes.c_str(); }
    int GetLength() const { return static_cast<int>(m_strBytes.size()); }

private:
    std::string m_strBytes;
};

// A path in the form that the system calls take, for as long as a C string is needed.
class KXSystemPath
{
public:
    explicit KXSystemPath(const KXString& path) : m_strBytes(path.ToFileSystemName()) {}

    operator const char*() const { return m_strBytes.c_str(); }
    const char* Get() const { return m_strBytes.c_str(); }

private:
    std::string m_strBytes;
};

// A text in the form that the platform layer takes.
class KXStringApple
{
public:
    explicit KXStringApple(const wchar_t* text) : m_strText(KXString(text).ToUTF8()) {}

    operator const std::string&() const { return m_strText; }
    const std::string& Get() const { return m_strText; }

private:
    std::string m_strText;
};
