#include "core/containers/KXBuffer.h"
#include "core/text/KXCharacterHelper.h"
#include "core/text/KXString.h"
#include "core/text/KXStringToInteger.h"
#include "tests/support/Process.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <gmock/gmock.h>
#include <iconv.h>

using namespace std::string_view_literals;

namespace
{

std::string Iconv(const KXString& text, const char* encoding)
{
    const iconv_t converter = iconv_open(encoding, "WCHAR_T");
    size_t inLeft = text.GetLength() * sizeof(wchar_t);
    size_t outLeft = inLeft + sizeof(wchar_t);
    std::string bytes(outLeft, '\0');
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.GetString()));
    char* out = bytes.data();
    EXPECT_EQ(iconv(converter, &in, &inLeft, &out, &outLeft), 0u);
    iconv_close(converter);
    return bytes.substr(0, bytes.size() - outLeft);
}

KXString Decode(std::string_view bytes, KXSTRING_ENCODING encoding, bool removeNulls = false)
{
    KXBuffer buffer;
    buffer.FromBuffer(bytes.data(), bytes.size());
    KXString text = L"stale";
    text.FromBuffer(buffer, encoding, removeNulls);
    return text;
}

KXString Decimal(double value, int decimals = -1, bool fixed = false, int digits = 0, int flags = 0)
{
    KXString text = L"stale";
    text.FromDecimal(value, decimals, fixed, digits, flags);
    return text;
}

// Compiles a locale of its own, because a machine need have none with a decimal comma.
bool UseDecimalComma()
{
    const test::TempFolder folder;
    test::WriteFile(folder / "characters", "<code_set_name> ANSI_X3.4-1968\n<escape_char> /\n"
                                           "CHARMAP\n<U0000>..<U007F> /x00\nEND CHARMAP\n");
    test::WriteFile(folder / "source",
                    "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3\nEND LC_NUMERIC\n");
    // Its status is that of a warning, for the categories that are missing.
    test::Run({"localedef", "-c", "-f", folder / "characters", "-i", folder / "source", folder / "comma"});
    setenv("LOCPATH", folder.Path().c_str(), 1);
    return std::setlocale(LC_NUMERIC, "comma") != nullptr;
}

} // namespace

TEST(Encodings, AgreeWithIconvOnEveryCharacter)
{
    std::wstring characters;
    for (wchar_t c = 1; c <= KXCharacterHelper::kMaxCharacter; c++)
    {
        if (c < 0xD800 || c > 0xDFFF)
            characters += c;
    }
    const KXString all(characters);
    const std::string utf8 = Iconv(all, "UTF-8");
    EXPECT_TRUE(all.ToUTF8() == utf8);
    EXPECT_TRUE(KXString(utf8) == all);
    EXPECT_TRUE(Decode(Iconv(all, "UTF-16LE"), KXSTRING_ENCODING_UTF16) == all);
}

TEST(Encodings, ReadInvalidUTF8AsItsBytes)
{
    for (const std::string_view bytes : {"A\x80z", "\xE2\x82", "\xC0\xAF", "\xC0\x80", "\xE0\x80\xAE", "\xF0\x9F\x8E",
                                         "\xF0\x80\x80\xAF", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF"})
        EXPECT_EQ(KXString(bytes), Decode(bytes, KXSTRING_ENCODING_ANSI));

    // The rest of the sequence is there, but beyond the count.
    EXPECT_EQ(KXString("\xE2\x82\xAC"sv.substr(0, 2)), L"\u00E2\u0082");
}

TEST(Encodings, WriteWhatTheyCannotHoldAsAStandIn)
{
    const wchar_t beyond[] = {0x110000, -1, 0};
    EXPECT_EQ(KXString(beyond).ToUTF8(), "\xEF\xBF\xBD\xEF\xBF\xBD");

    KXPtr<char> bytes;
    KXString(L"a\u0416\u00E9").GetANSI(bytes);
    EXPECT_STREQ(bytes, "a?\xE9");
    KXString(L"\u00E9\0b", 3).GetUTF8(bytes);
    EXPECT_STREQ(bytes, "\xC3\xA9");
}

// Only a file name turns the characters that stand for its stray bytes back into them. Any other text (a tag, a
// setting) that holds one, from a lone surrogate of UTF-16 or a surrogate written as UTF-8, keeps it as it came.
TEST(Encodings, KeepEscapedBytesOfFileNamesToFileNames)
{
    const std::string_view surrogates = "\xED\xB3\x83\xED\xB2\xA9";
    EXPECT_EQ(KXString(surrogates), L"\xDCC3\xDCA9");
    EXPECT_EQ(KXString(surrogates).ToUTF8(), surrogates);
    EXPECT_EQ(Decode("\x80\xDC"sv, KXSTRING_ENCODING_UTF16).ToUTF8(), "\xED\xB2\x80");
    KXPtr<char> bytes;
    KXString(L"\xDCE9").GetUTF8(bytes);
    EXPECT_STREQ(bytes, "\xED\xB3\xA9");

    const std::string_view name = "x\xE9\xED\xB2\x80\xC3\xA9.mp3";
    const KXString listed(KXCharacterHelper::DecodeFileSystemName(name));
    EXPECT_EQ(listed, L"x\xDCE9\xDCED\xDCB2\xDC80\u00E9.mp3");
    EXPECT_EQ(listed.ToFileSystemName(), name);
    EXPECT_STREQ(KXSystemPath(listed), std::string(name).c_str());
}

TEST(Encodings, ReadUnitsWithinTheirLength)
{
    KXString text;
    const unsigned short units[] = {0xFFFE, 0x4100, 0x3CD8, 0xB5DF};
    text.FromUTF16(units, 4, true);
    EXPECT_EQ(text, L"A\U0001F3B5");
    text.FromUTF16(units, 3, true);
    EXPECT_EQ(text, L"A\xD83C");
    text.FromUTF16(units, 2, false, true);
    EXPECT_EQ(text, L"\uFEFFA");
    text.FromUTF16(units, 0);
    EXPECT_EQ(text, L"");
    text.FromANSI("ab\0c", 4);
    EXPECT_EQ(text, L"ab");
    text.FromBSTR(KXString(L"owned").AllocSysString(), true);
    EXPECT_EQ(text, L"owned");
}

TEST(Encodings, AreDetectedByMarkOrContent)
{
    const KXString text = L"ab\u00E9\U0001F3B5";
    for (const char* encoding : {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"})
        EXPECT_EQ(Decode(Iconv(L'\uFEFF' + text, encoding), KXSTRING_ENCODING_DETECT), text) << encoding;
    for (const char* encoding : {"UTF-8", "UTF-16LE", "UTF-32LE"})
        EXPECT_EQ(Decode(Iconv(text, encoding), KXSTRING_ENCODING_DETECT), text) << encoding;

    const std::pair<std::string_view, const wchar_t*> cases[] = {{""sv, L""},
                                                                 {"\0\0"sv, L""},
                                                                 {"abc\0\0\0"sv, L"abc"},
                                                                 {"\xC3\xA9\xE9"sv, L"\u00C3\u00A9\u00E9"},
                                                                 {"\xC3\xA9\0z"sv, L"\u00E9"},
                                                                 {"a\0\0\0b"sv, L"ab"}};
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(Decode(bytes, KXSTRING_ENCODING_DETECT), expected);

    EXPECT_EQ(Decode("\xEF\xBB\xBFz", KXSTRING_ENCODING_UTF8), L"\uFEFFz");
    EXPECT_EQ(Decode("a\0\0\0b\0"sv, KXSTRING_ENCODING_UTF16, true), L"ab");
    EXPECT_EQ(Decode("a\0b"sv, KXSTRING_ENCODING_UTF8, true), L"ab");
}

TEST(Base64, MatchesTheVectorsOfRFC4648)
{
    const wchar_t* expected[] = {L"", L"Zg==", L"Zm8=", L"Zm9v", L"Zm9vYg==", L"Zm9vYmE=", L"Zm9vYmFy"};
    for (int size = 0; size <= 6; size++)
    {
        KXString text = L"stale";
        text.FromBinary("foobar", size);
        EXPECT_EQ(text, expected[size]);
        KXBuffer bytes(9);
        (text + L"\r\n").ToBinary(bytes);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "foobar"sv.substr(0, size));
    }
}

TEST(Base64, BreaksLinesBetweenSymbolsOnly)
{
    KXBuffer bytes(288);
    for (int index = 0; index < bytes.GetSize(); index++)
        bytes[index] = static_cast<unsigned char>(index);
    const KXString text = bytes.ToStringBase64();
    EXPECT_EQ(text.GetLength(), 6 * 65 - 1);
    EXPECT_EQ(text.Find(L'\n'), 64);

    KXBuffer decoded;
    decoded.FromStringBase64(text);
    EXPECT_TRUE(decoded == bytes);
}

TEST(Formatting, PadsNumbersAndCutsTexts)
{
    EXPECT_EQ(KXFormatString(L"%3d|%03d|% 3d|%.2i|%5d|%d", 7, 7, 7, 7, -42, INT64_MIN),
              L"007|007|  7|07|-00042|-9223372036854775808");
    EXPECT_EQ(KXFormatString(L"%x|%4X|%h|%p", 255, 255, 255, 255), L"ff|00FF|0x000000FF|00000000000000FF");
    EXPECT_EQ(KXFormatString(L"%x|%9x|%u|%u", -1, -1, -1, ~0u),
              L"ffffffff|ffffffffffffffff|18446744073709551615|4294967295");
    EXPECT_EQ(KXFormatString(L"%.2f|%f|%f|%.2f|%5.1f", 3.14159, 2.5f, 3.0, 3.0, 2.25), L"3.14|2.5|3|3.00|00002.3");
    EXPECT_EQ(KXFormatString(L"%3s|%3S|%3ls|%9s|%.1s", L"hello", KXString(L"hello"), "\xC3\xA9zz", L"a", L"bc"),
              L"hel|hel|\u00E9z|a|bc");
    EXPECT_EQ(KXFormatString(L"%c%c%c", 65, 0, 0x1F3B5), L"A\U0001F3B5");
    EXPECT_EQ(KXFormatString(L"%I64d %ld %lz %I32 %-5d %e", 10000000000, 1), L"10000000000 1 lz I32 -5d e");
}

TEST(Formatting, SurvivesWrongArgumentsAndFormats)
{
    const char* noBytes = nullptr;
    const wchar_t* noText = nullptr;
    EXPECT_EQ(KXFormatString(L"%s|%s|%s|%2d|%.2f|%d%s%c", noBytes, noText, 1, L"text", 1), L"(null)|(null)||00|0.00|0");
    for (const wchar_t* format : {L"a%", L"a% ", L"a%5", L"a%5."})
        EXPECT_EQ(KXFormatString(format, 1), L"a");
    EXPECT_TRUE(KXFormatString(L"%99999999999d", 1).EndsWith(L"00?"));

    KXString text;
    text.Format(L"1%%");
    text.AppendFormat(L" 2%%");
    EXPECT_EQ(text, L"1%% 2%");
}

TEST(Numbers, IntegersAreReadLenientlyAndClamped)
{
    const std::tuple<const wchar_t*, int, int> cases[] = {{L"  +42abc", 42, 5},
                                                          {L"-x", 0, 1},
                                                          {L"- 1", 0, 1},
                                                          {L"12:30", 12, 2},
                                                          {L"\u0661\uFF12", 12, 2},
                                                          {nullptr, 0, 0},
                                                          {L"2147483647", INT_MAX, 10},
                                                          {L"2147483648", INT_MAX, 9},
                                                          {L"-2147483648", INT_MIN, 11},
                                                          {L"-2147483649", INT_MIN, 10}};
    for (const auto& [text, value, expectedStop] : cases)
    {
        int stop = -1;
        EXPECT_EQ(KXStringToInteger<int>::Get(text, &stop), value) << KXString(text);
        EXPECT_EQ(stop, expectedStop) << KXString(text);
    }
    EXPECT_EQ(KXString(L"-1").GetUInt(), UINT_MAX);
    EXPECT_EQ(KXString(L"99999999999999999999").GetUInt64(), UINT64_MAX);
    EXPECT_EQ(KXIntString(INT64_MIN).GetInt64(), INT64_MIN);
    EXPECT_EQ(KXString(L"0x1aG").GetHex(), 26u);
    EXPECT_EQ(KXString(L" 0x1A").GetHex(), 0u);
    EXPECT_EQ(KXString(L"FFFFFFFF0").GetHex(), UINT_MAX);
}

TEST(Numbers, DecimalsAreReadWithinTheLimit)
{
    const std::pair<const wchar_t*, double> cases[] = {
        {L"3.5e2", 350},     {L" +-0,25", -0.25}, {L"\u20122E-3", -0.002},
        {L"1,234.5", 1.234}, {L"0e999", 0},       {L"9e999", DBL_MAX},
        {L"1e-99999", 0},    {L"x", 0},           {L"7e", 7}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(KXString(text).GetDouble(), value) << KXString(text);
    EXPECT_DOUBLE_EQ(KXString(L"123456789012345678901234.567890123456789012345").GetDouble(), 1.2345678901234568e23);
    EXPECT_EQ(KXString::GetDouble(L"1,234.5", nullptr, false), 1234.5);

    int stop = 0;
    EXPECT_EQ(KXString::GetDouble(L"1e23", &stop, true, 3), 100);
    EXPECT_EQ(stop, 3);
    EXPECT_EQ(KXString::GetDouble(L"1e2", &stop, true, INT_MAX, false), 1);
    EXPECT_EQ(KXString::GetDouble((L"1" + std::wstring(1'000'000, L'e')).c_str(), &stop), 1);
    EXPECT_EQ(stop, 2);
}

TEST(Numbers, IntegersAreWrittenByTheirFlags)
{
    EXPECT_EQ(KXIntString(-1234567, 0, 10, KXString::kIntGrouping), L"-1,234,567");
    EXPECT_EQ(KXIntString(123, 0, 10, KXString::kIntGrouping | KXString::kIntPlusSign), L"+123");
    EXPECT_EQ(KXIntString(0, 3, 10, KXString::kIntPadWithSpaces | KXString::kIntPlusSign), L"  0");
    EXPECT_EQ(KXIntString(255, 4, 16, KXString::kIntHexPrefix | KXString::kIntLowerCase), L"0x00ff");
    EXPECT_EQ(KXIntString(22, 0, 10, KXString::kIntOrdinal) + KXIntString(112, 0, 10, KXString::kIntOrdinal),
              L"22nd112th");
    EXPECT_EQ(KXIntString(35, 0, 36), L"Z");
    EXPECT_EQ(KXIntString(35, 0, 37), L"");
    EXPECT_EQ(KXIntString(UINT64_MAX), L"18446744073709551615");

    wchar_t buffer[9] = {};
    int position = 1;
    KXString::FromIntStatic(buffer, 9, position, 123456789, 0, 10, 0);
    EXPECT_STREQ(buffer + 1, L"123456?");
    EXPECT_EQ(position, 8);
}

TEST(Numbers, DecimalsAreRoundedHalfUp)
{
    EXPECT_EQ(Decimal(-2.05, 3), L"-2.05");
    EXPECT_EQ(Decimal(0.125, 2), L"0.13");
    EXPECT_EQ(Decimal(0.999, 2), L"1");
    EXPECT_EQ(Decimal(9.999, 2, true), L"10.00");
    EXPECT_EQ(Decimal(1.5, 0), L"2");
    EXPECT_EQ(Decimal(0.1), L"0.1");
    EXPECT_EQ(Decimal(1.0 / 1024), L"0.0009765625");
    EXPECT_EQ(Decimal(0.5, 3, true, 0, KXString::kDecimalOmitZero | KXString::kDecimalPlusSign), L"+.500");
    EXPECT_EQ(Decimal(0.001, 2, false, 0, KXString::kDecimalOmitZero), L"0");
    EXPECT_EQ(Decimal(1e20), L"100000000000000000000");
    EXPECT_EQ(Decimal(DBL_MAX).GetLength(), 309);
    EXPECT_EQ(Decimal(-INFINITY, 2, true, 5), L"-inf");
    EXPECT_EQ(Decimal(NAN, 2, true), L"nan");
}

// In a fresh process, because the separator is worked out only once.
TEST(NumbersDeathTest, FollowALocaleWithADecimalComma)
{
    const auto print = [] {
        if (!UseDecimalComma())
            _exit(1);
        std::cerr << KXFormatString(L"%f|%s|%s|%f|%f", 2.5, Decimal(2.5, 2, true, 0, KXString::kDecimalAlwaysPoint),
                                    KXIntString(1234567, 0, 10, KXString::kIntGrouping),
                                    KXString::GetDouble(L"1.234,5", nullptr, /*anySeparator=*/false),
                                    KXString::GetDouble(L"0.25"));
        _exit(0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(print(), testing::ExitedWithCode(0), testing::EndsWith("2,5|2.50|1.234.567|1234,5|0,25"));
}
