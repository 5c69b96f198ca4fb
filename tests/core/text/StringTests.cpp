#include "core/containers/KXStringArray.h"
#include "core/services/IStringHelper.h"
#include "core/text/KXDllString.h"
#include "core/text/KXHash.h"
#include "core/text/KXStringGlobals.h"
#include "tests/support/Host.h"

#include <gmock/gmock.h>
#include <thread>

using testing::ElementsAre;

// What a text has become after a call.
#define AFTER(text, call)                                                                                              \
    [&] {                                                                                                              \
        KXString s = text;                                                                                             \
        s.call;                                                                                                        \
        return s;                                                                                                      \
    }()

namespace
{

KXStringBuffer& HeaderOf(const KXString& text)
{
    return *KXStringBuffer::FromCharacters(const_cast<wchar_t*>(text.GetString()));
}

// Stands for the manager of another module.
class ForeignManager final : public IKXStringManager
{
public:
    KXStringBuffer* Construct(int length, bool) override { return Own().Construct(length, false); }
    void Delete(KXStringBuffer* buffer) override
    {
        deleted++;
        Own().Delete(buffer);
    }
    wchar_t* NewKXStringBuffer(const wchar_t* text, int textLength, int newLength, bool, bool exact, bool) override
    {
        if (exhausted)
            throw std::bad_alloc();
        wchar_t* characters = Own().NewKXStringBuffer(text, textLength, newLength, true, exact, false);
        KXStringBuffer::FromCharacters(characters)->m_pManager = this;
        return characters;
    }
    wchar_t* NewKXStringBuffer(const char* text) override { return Own().NewKXStringBuffer(text); }
    wchar_t* NewKXStringBuffer(int length) override { return Own().NewKXStringBuffer(length); }
    wchar_t* NewKXStringBuffer() override { return Own().NewKXStringBuffer(); }
    wchar_t* GetEmptyKXStringData() const override { return Own().GetEmptyKXStringData(); }

    int deleted = 0;
    bool exhausted = false;

private:
    static KXStringGlobals& Own() { return KXStringGlobals::Get(); }
};

} // namespace

TEST(StringBuffers, AreSharedUntilWritten)
{
    const KXString original = L"abc";
    {
        KXString copy = original;
        copy = copy + L"";
        copy.Lower().Trim().Replace(L'x', L'y');
        copy.Hexify();
        copy.Htmlify();
        EXPECT_TRUE(copy.Left(99).GetString() == original.GetString());
        EXPECT_EQ(HeaderOf(original).m_nReferences, 2);

        copy.SetAt(0, L'x');
        EXPECT_EQ(copy, L"xbc");
        copy = original;
        copy.Empty();
    }
    EXPECT_EQ(original, L"abc");
    EXPECT_EQ(HeaderOf(original).m_nReferences, 1);
    EXPECT_EQ(HeaderOf(KXString(KXString(L""))).m_nReferences, KXStringBuffer::kStatic);
}

TEST(StringBuffers, AreNeverSharedWhileLocked)
{
    KXString text = L"abc";
    wchar_t* characters = text.GetBuffer();
    const KXString copy = text;
    std::wcscpy(characters, L"hi");
    EXPECT_EQ(copy, L"abc");

    text = copy;
    EXPECT_EQ(HeaderOf(text).m_nReferences, KXStringBuffer::kLocked);
    std::wcscpy(text.GetBuffer(), L"hi");
    text.ReleaseBuffer();
    EXPECT_EQ(text.GetLength(), 2);
    EXPECT_EQ(copy, L"abc");
}

// Above the sizes that are cached, so that no capacity depends on what was freed before.
TEST(StringBuffers, GrowInSteps)
{
    const KXString shared = L"abc";
    EXPECT_EQ(AFTER(shared, GetBuffer(2000)).GetLength(), 3);

    KXString text = shared;
    const auto capacityFor = [&](int length, bool exact) {
        text.GetBuffer(length, exact);
        text.ReleaseBuffer();
        return text.GetCapacity();
    };
    EXPECT_EQ(capacityFor(2000, false), 2001);
    EXPECT_EQ(capacityFor(2048, false), 4097);
    EXPECT_EQ(capacityFor(5000, true), 5001);
    text.Append(std::wstring(5000, L'x').c_str(), 5000, 64);
    EXPECT_EQ(text.GetCapacity(), 79 * 64 + 1);
    EXPECT_EQ(capacityFor(2 * 0x100000 + 1, false), 3 * 0x100000 + 1);
    text.Empty();
    EXPECT_EQ(text.GetCapacity(), 3 * 0x100000 + 1);
}

TEST(StringBuffers, SmallOnesAreReusedByBestFit)
{
    KXStringGlobals& manager = KXStringGlobals::Get();
    std::vector<KXString> drained;
    for (int slot = 0; slot < 16; slot++)
        drained.emplace_back(L"x");
    for (const int length : {1031, 1030, 950, 800})
        manager.Delete(manager.Construct(length, false));

    std::vector<int> capacities;
    for (int round = 0; round < 3; round++)
        capacities.push_back(drained.emplace_back(std::wstring(900, L'x')).GetCapacity());
    EXPECT_EQ(capacities, KXStringGlobals::GetCachesBuffers() ? std::vector({951, 1031, 901}) : std::vector(3, 901));
}

TEST(StringBuffers, StayWithTheirManager)
{
    ForeignManager foreign;
    {
        KXString theirs = L"theirs";
        HeaderOf(theirs).m_pManager = &foreign;
        const KXString ours = theirs;
        EXPECT_EQ(HeaderOf(ours).m_pManager, &KXStringGlobals::Get());

        theirs = ours;
        EXPECT_EQ(HeaderOf(theirs).m_pManager, &foreign);
        KXDllString(theirs).Set(L"a longer text than before");
        EXPECT_EQ(HeaderOf(theirs).m_pManager, &foreign);

        foreign.exhausted = true;
        EXPECT_THROW(theirs = ours, std::bad_alloc);
        EXPECT_EQ(theirs, L"a longer text than before");
    }
    EXPECT_EQ(foreign.deleted, 3);
}

TEST(StringBuffers, MayBeSharedBetweenThreads)
{
    const KXString shared = L"shared";
    {
        std::vector<std::jthread> threads;
        for (int count = 0; count < 4; count++)
        {
            threads.emplace_back([&] {
                for (int round = 0; round < 2000; round++)
                    ASSERT_EQ(AFTER(shared, Upper()), L"SHARED");
            });
        }
    }
    EXPECT_EQ(HeaderOf(shared).m_nReferences, 1);
}

TEST(StringEditing, TakesTextFromTheStringItself)
{
    EXPECT_EQ(AFTER(L"abc", Append(s)), L"abcabc");
    EXPECT_EQ(AFTER(L"abc", Append4(L"-", 1, s, 3, nullptr, 5, s.GetString() + 2, 1)), L"abc-abcc");
    EXPECT_EQ(AFTER(L"abc", Insert(1, s)), L"aabcbc");
    EXPECT_EQ(AFTER(L"abc", SaveString(s)), L"abc(3:abc)");
    EXPECT_EQ(AFTER(L"abc", operator=(s.GetString() + 1)), L"bc");
    EXPECT_EQ(AFTER(L"abc", FromStringInMemoryFast(s.GetString() + 1, 2)), L"bc");
    EXPECT_EQ(AFTER(L"%s!", Format(s, s)), L"%s!!");
    EXPECT_EQ(AFTER(L"abc", Replace(L"b", s)), L"aabcc");
}

TEST(StringEditing, InsertsAndRemovesWithinTheText)
{
    EXPECT_EQ(AFTER(L"abc", Insert(3, L'x')), L"abcx");
    EXPECT_EQ(AFTER(L"abc", Insert(4, L'x')), L"abc");
    EXPECT_EQ(AFTER(L"7", AppendLeft(L'0', 2)), L"007");
    EXPECT_EQ(AFTER(L"banana", Remove(L'a')), L"bnn");
    EXPECT_EQ(AFTER(L"abcd", RemoveLeftAndRight(1, 1)), L"bc");
    EXPECT_EQ(AFTER(L"abcd", RemoveLeftAndRight(-1, 2)), L"ab");
    EXPECT_EQ(AFTER(L"abcd", RemoveLeftAndRight(INT_MAX, INT_MAX)), L"");
    EXPECT_EQ(AFTER(L"abcd", RemoveMid(1, INT_MAX)), L"a");
    EXPECT_EQ(AFTER(L"abcd", RemoveMid(2, -1)), L"abcd");
    EXPECT_EQ(AFTER(L"a/b/c", RemoveAfter(L'/', true)), L"a");
    EXPECT_EQ(AFTER(L"a/b/c", RemoveAfter(L'/', false, 2)), L"a/b/");
    EXPECT_EQ(AFTER(L"a/b/c", RemoveAfterReverse(L'/', true)), L"a/b");
    EXPECT_EQ(AFTER(L"a/b/c", RemoveAfterReverse(L'x', true)), L"a/b/c");
    EXPECT_EQ(AFTER(L"a/b", RemoveBefore(L'/', true)), L"b");
    EXPECT_EQ(AFTER(L"a/b", RemoveBefore(L'/', false)), L"/b");
    EXPECT_EQ(AFTER(L"a/b", RemoveAfterIndex(-1, false)), L"");
    const int spans[] = {1, 3, 2, 5, 6, 99};
    EXPECT_EQ(AFTER(L"abcdefg", RemoveSpans(spans, 3)), L"af");
    EXPECT_EQ(AFTER(L"  x y\t\u2003", Trim()), L"x y");
    EXPECT_EQ(AFTER(L"\r\n a\nb\n", Trim(L"\r\n")), L" a\nb");
    EXPECT_EQ(AFTER(L"00100", TrimLeft(L'0')), L"100");
}

TEST(StringEditing, GivesClampedParts)
{
    const KXString text = L"ab:cd:ef";
    EXPECT_EQ(text.Mid(-3, 2), L"ab");
    EXPECT_EQ(text.Mid(6, INT_MAX), L"ef");
    EXPECT_EQ(text.Mid(99), L"");
    EXPECT_EQ(text.Left(-1), L"");
    EXPECT_EQ(text.Right(3), L":ef");
    EXPECT_EQ(text.SpanExcluding(L":", false, true, 3), L"cd:");
    EXPECT_EQ(text.SpanExcluding(L":", true, false, 6), text);
    EXPECT_EQ(text.SpanExcluding(L"x", false), L"");
    EXPECT_EQ(text.SpanExcludingReverse(L":"), L"ef");
    EXPECT_EQ(text.SpanExcludingReverse(L":", false, true), L":ef");
}

TEST(StringEditing, FixesLineBreaksAndCountsNames)
{
    EXPECT_EQ(AFTER(L"a\rb\nc\r\nd\n\r", FixLineBreaks(false, L"|")), L"a|b|c|d||");
    EXPECT_EQ(AFTER(L"\r\na\n\r\nb\n", FixLineBreaks(true, L"|")), L"a|b");

    const std::pair<const wchar_t*, const wchar_t*> steps[] = {{L"Song", L"Song (1)"},
                                                               {L"Song (1)", L"Song (2)"},
                                                               {L"Song(2)", L"Song(3)"},
                                                               {L"Song (9999)", L"Song (10000)"},
                                                               {L"Song (07)", L"Song (07) (1)"},
                                                               {L"Song (10000)", L"Song (10000) (1)"},
                                                               {L"(5)", L"(5) (1)"},
                                                               {L"100%d ()", L"100%d () (1)"}};
    for (const auto& step : steps)
        EXPECT_EQ(AFTER(step.first, IncrementString()), step.second);
    EXPECT_EQ(AFTER(L"Song (3)", IncrementString(true)), L"Song (1)");
    EXPECT_EQ(AFTER(L"Song (1)", IncrementString(true)), L"Song (2)");
}

TEST(StringComparing, FoldsCaseByTheLocale)
{
    KXStringGlobals::Get().SetLocale(true);
    const KXString text = L"\u00C9t\u00E9 \u0416";
    EXPECT_EQ(AFTER(text, Lower()), L"\u00E9t\u00E9 \u0436");
    EXPECT_EQ(AFTER(text, Upper()), L"\u00C9T\u00C9 \u0416");
    EXPECT_TRUE(text.IsEqualNoCase(L"\u00E9T\u00C9 \u0436"));
    EXPECT_FALSE(text.IsEqualNoCase(L"\u00E9T\u00C9"));
    EXPECT_TRUE(text.BeginsWith(L'\u00E9', true) && text.EndsWith(L" \u0436", true));
    EXPECT_FALSE(text.BeginsWith(L'\u00E9') || text.EndsWith(L" \u0436"));
    EXPECT_TRUE(KXStringGlobals::IsPrint(0xA0));

    const wchar_t negative[] = {-5, 0};
    EXPECT_EQ(AFTER(negative, Lower().Trim()), negative);
    EXPECT_EQ(KXHash::HashString(negative, false), static_cast<uint64_t>(-5));
    EXPECT_EQ(KXString::GetHash(L"AB", true), 6363201u);
}

TEST(StringComparing, TreatsEmptyTextsAsDocumented)
{
    const KXString text = L"abc";
    EXPECT_FALSE(text.BeginsWith(L"") || text.EndsWith(L""));
    EXPECT_EQ(text.CompareLeft(nullptr, true, 7), 7);
    EXPECT_EQ(text.CompareLeft(L"abcd"), -L'd');
    EXPECT_EQ(text.CompareRight(L"zabc"), -1);
    EXPECT_TRUE(KXString().IsEqual(nullptr));
    EXPECT_TRUE(text < L"abd" && text > KXString(L"ab"));
}

TEST(StringSearching, FindsInBothDirections)
{
    const KXString text = L"abcb;,";
    EXPECT_THAT((std::vector{text.Find(L"", 2), text.Find(L"", 6), text.Find(L"b", 2), text.Find(L'b', -1),
                             text.Find(L'\0'), text.FindOneOf(L",;"), text.FindOneOf(L"")}),
                ElementsAre(2, -1, 3, -1, -1, 4, -1));
    EXPECT_THAT((std::vector{text.ReverseFind(L'b', 10), text.ReverseFind(L'b', 2), text.ReverseFind(L"B", false),
                             text.ReverseFind(L"B"), text.ReverseFind(L""), text.ReverseFindOneOf(L",;")}),
                ElementsAre(3, 1, 3, -1, -1, 5));
    EXPECT_EQ(KXString(L"aaaaa").GetSubAppearanceCount(L"aa"), 2);
}

TEST(StringSearching, ReplacesSeveralPatternsInOnePass)
{
    EXPECT_EQ(AFTER(L"xaby", ReplaceMultiple({L"ab", L"a"}, {L"1", L"2"})), L"x1y");
    EXPECT_EQ(AFTER(L"xaby", ReplaceMultiple({L"a", L"ab"}, {L"1", L"2"})), L"x1by");
    EXPECT_EQ(AFTER(L"abba", ReplaceMultiple({L"a", L"b", L"c"}, {L"b", L"a"})), L"baab");
    EXPECT_EQ(AFTER(L"abcbc", ReplaceMultiple({L"bc", L"ab"}, {L"1", L""})), L"c1");
    EXPECT_EQ(AFTER(L"abba", ReplaceMultiple({L"a", L""}, {L"b", L"a"})), L"abba");
    EXPECT_EQ(AFTER(L"banana", Replace(L'a', L'\0')), L"b");

    const wchar_t* pattern = L"at";
    EXPECT_EQ(AFTER(L"cat sat mat", Replace(&pattern, nullptr, 1, true, 2, true, L"[", L"]")), L"c[at] s[at] mat");

    // Searching for the absent pattern after every hit would not end in time.
    KXString large(std::wstring(500'000, L'a'));
    EXPECT_EQ(large.ReplaceMultiple({L"z", L"a"}, {L"", L"bb"}), 500'000);
    EXPECT_EQ(large.GetLength(), 1'000'000);
}

TEST(StringSearching, MindsCaseWithoutTheHost)
{
    EXPECT_EQ(KXString(L"abc").FindNoCase(L"b"), -1);
    EXPECT_EQ(AFTER(L"aAa", ReplaceNoCase(L"A", L"b")), L"aba");
}

TEST(StringSearching, IgnoresCaseThroughTheHost)
{
    const test::Host host;
    const KXString text = L"x<B>\u00C9t\u00E9</b><b>";
    EXPECT_EQ(text.FindNoCase(L"<b>", 2), 11);
    EXPECT_EQ(text.FindNoCase(L"\u00E9T", 0, true), 6);
    EXPECT_EQ(text.GetSubAppearanceCount(L"b>", false), 3);
    EXPECT_EQ(text.GetSpan(L"<b>", L"</B>", false), L"\u00C9t\u00E9");
    EXPECT_EQ(AFTER(L"aAa", ReplaceNoCase(L"A", L"b", 2)), L"bba");

    KXStringArray strings{L"b", L"xFOOx", L"a", L"C"};
    EXPECT_EQ(strings.FindString(L"Foo", false, false), 1);
    strings.SortAscending(IStringHelper::COMPARE_NO_CASE);
    EXPECT_EQ(strings.GetList(L' '), L"a b C xFOOx");
}

TEST(StringSearching, FindsSpans)
{
    const KXString text = L"x(a(b)c)y(d";
    EXPECT_EQ(text.GetSpan(L"(", L")"), L"a(b");
    EXPECT_EQ(text.GetSpan(L"(", L")", true, 0, true, false, KXString::kSpansNested), L"(a(b)c)");
    EXPECT_EQ(text.GetSpan(L"(", L")", true, 8), L"");
    EXPECT_EQ(text.GetSpan(L"(", L")", true, 8, false, true), L"d");

    KXNumberArray<int> spans;
    text.GetAllSpans(spans, L"(", L")", true, 0, false, KXString::kSpansNested);
    text.GetAllSpans(spans, L"(", L")", true, 0, true, KXString::kSpansNestedOutermost, false);
    EXPECT_EQ(spans.GetList(L" "), L"2 7 4 5 1 8");
    EXPECT_EQ(AFTER(text, RemoveSpans(L"(", L")")), L"xy(d");
}

TEST(StringTokens, SplitTextIntoRuns)
{
    const auto split = [](const KXString& text, bool skipWhitespace, bool wordCharacters) {
        KXStringArray tokens{L"stale"};
        KXNumberArray<int> types{9};
        text.Tokenize(tokens, types, skipWhitespace, wordCharacters);
        return tokens.GetList(L'|') + L'=' + types.GetList(L"");
    };
    EXPECT_EQ(split(L"it's  42, well-known 'a-", false, true), L"it's|  |42|,| |well-known| |'|a|-=2134121424");
    EXPECT_EQ(split(L"it's 42 -a", true, false), L"it|'|s|42|-|a=242342");

    const auto tokenAt = [](int index) {
        int type = -1;
        int start = -1;
        const KXString token = KXString(L"ab123 re-do").GetTokenContainingCharacterIndex(index, &type, &start, true);
        return KXString(KXFormatString(L"%s %d %d", token, type, start));
    };
    EXPECT_THAT((std::vector{tokenAt(3), tokenAt(5), tokenAt(10), tokenAt(11)}),
                ElementsAre(L"123 3 2", L" 0 5", L"re-do 2 6", L" 0 11"));
}

TEST(StringTokens, MatchPatternsAndCharacterSets)
{
    EXPECT_TRUE(KXString(L"12-xF\\?9").PatternMatch(L"\\#\\#-\\a\\h\\\\\\.\\$"));
    for (const wchar_t* text : {L"12-3", L"12-xy", L"12-", L"1x-x", L"12+x"})
        EXPECT_FALSE(KXString(text).PatternMatch(L"\\#\\#-\\a")) << KXString(text);
    EXPECT_TRUE(KXString(L"AF").PatternMatch(L"a\\h", false));
    EXPECT_FALSE(KXString(L"AF").PatternMatch(L"a\\h", true));

    EXPECT_TRUE(KXString(L"ab_12").Validate(true, true, L"_", 1, 5));
    EXPECT_FALSE(KXString(L"ab_12").Validate(true, true, L"_", 1, 4));
    EXPECT_FALSE(KXString(L"ab_12").Validate(true, false, L"_", 1, 5));
    EXPECT_FALSE(KXString().Validate(true, true, L"", 1, 5));
}

TEST(StringEscaping, DehexifyIsTheInverseOfHexify)
{
    EXPECT_EQ(AFTER(L"a b&~\u00E9\U0001F3B5", Hexify()), L"a%20b%26~%C3%A9%F0%9F%8E%B5");
    for (const wchar_t* text : {L"a%20b", L"%2541", L"%%%", L"100%", L"+ +", L"\u20AC\U0001F3B5\u00C3\u00A9", L"%41"})
        EXPECT_EQ(AFTER(AFTER(text, Hexify()), Dehexify()), text);

    EXPECT_EQ(AFTER(L"%2541", Dehexify(L'%', false)), L"A");
    EXPECT_EQ(AFTER(L"%41%4 %zz%", Dehexify(L'%', false)), L"A%4 %zz%");
    EXPECT_EQ(AFTER(L"+a+%2B", Dehexify(L'%', true, true)), L" a +");
    // A byte that is no UTF-8, on its own or beside a character that no escape gave, comes back as it was.
    EXPECT_EQ(AFTER(L"\u0416%C3%A9\u00C3%A9", Dehexify()), KXString(std::wstring{0x416, 0xE9, 0xC3, 0xDCA9}));
    EXPECT_EQ(AFTER(L"%C0%AF", Dehexify()), KXString(std::wstring{0xDCC0, 0xDCAF}));
    for (const wchar_t* text : {L"caf%E9", L"%FF%0A%ED%A0%80", L"%C3%A9%E9%C3"})
        EXPECT_EQ(AFTER(AFTER(text, Dehexify()), Hexify()), text);

    // Settings written before a byte was escaped as itself hold the UTF-8 of the character that stands for it.
    EXPECT_EQ(AFTER(L"caf%ED%B3%A9%2F%ED%B2%80", Dehexify()),
              KXString(std::wstring{'c', 'a', 'f', 0xDCE9, '/', 0xDC80}));
    // Stray bytes whose run would spell a character, or that older form, come back as the bytes they are.
    for (const std::wstring& text :
         {std::wstring{0xDCED, 0xDCB3, 0xDCA9}, std::wstring{0xDCC3, 0xDCA9, 'x', 0xDCE2},
          std::wstring{0xDCF0, 0xDC9F, 0xDC8E, 0xDCB5, 0xDCC3}, std::wstring{0xDCED, 0xDCED}})
        EXPECT_EQ(AFTER(AFTER(KXString(text), Hexify()), Dehexify()), KXString(text));
}

TEST(StringEscaping, WritesAndReadsEntities)
{
    const wchar_t* text = L"a<b & \"c\" 'd'\t\x1F\x01>";
    EXPECT_EQ(AFTER(text, Htmlify()), L"a&lt;b &amp; \"c\" 'd'\t\x1F\x01&gt;");
    const int all = KXString::kHtmlQuote | KXString::kHtmlApostrophe | KXString::kHtmlControls;
    EXPECT_EQ(AFTER(text, Htmlify(all)), L"a&lt;b &amp; &quot;c&quot; &apos;d&apos;\t&#x1f;&#x1;&gt;");
    EXPECT_EQ(AFTER(L"\x1F\x01", Htmlify(all | KXString::kHtmlControlsAsQuestionMarks)), L"?&#x1;");
    EXPECT_EQ(AFTER(AFTER(text, Htmlify(all)), Dehtmlify()), text);

    EXPECT_EQ(AFTER(L"&amp;amp; &#65;&#x41;&#X041;&#1234;&&copy;&nbsp;&mdash;&hellip;", Dehtmlify()),
              L"&amp; AAA\u04D2&\u00A9 -\u2026");
    EXPECT_EQ(AFTER(L"&iexcl;&times;&szlig;&yuml;", Dehtmlify()), L"\u00A1\u00D7\u00DF\u00FF");
    const wchar_t* plain = L"R&ab; &#; &#x; &#00; &#1a; &123; &unknown; &#123456; &AMP; & &";
    EXPECT_EQ(AFTER(plain, Dehtmlify()), plain);
}

TEST(StringEscaping, EscapesCharactersAndShellWords)
{
    EXPECT_EQ(AFTER(L"a\t\"\\\n", Escape(L"\t\"")), L"a\\t\\\"\\\\\n");
    EXPECT_EQ(KXString(L"it's $x").GetUnixShellEscaped(), L"'it'\\''s $x'");
    EXPECT_EQ(KXString().GetUnixShellEscaped(), L"''");
}

TEST(SaveForm, KeepsValuesOfAnyContent)
{
    KXString saved;
    saved.SaveString(L"a(1:b)");
    saved.SaveString(nullptr);
    saved.SaveInt(INT_MIN);
    EXPECT_EQ(saved, L"(6:a(1:b))(0:)(11:-2147483648)");

    int position = 0;
    KXString text;
    EXPECT_TRUE(saved.LoadStringFast(position, text));
    EXPECT_EQ(text, L"a(1:b)");
    EXPECT_EQ(saved.LoadIntFast(position, 5), 5);
    EXPECT_EQ(saved.LoadIntFast(position), INT_MIN);
    EXPECT_EQ(position, saved.GetLength());

    EXPECT_EQ(saved.LoadString(), L"a(1:b)");
    EXPECT_EQ(saved.LoadInt(5), 5);
    EXPECT_EQ(saved.LoadInt(0, false), INT_MIN);
    EXPECT_EQ(saved, L"(11:-2147483648)");
}

TEST(SaveForm, GivesTheDefaultForDamagedValues)
{
    for (const KXString damaged :
         {L"", L"(", L"(:)", L"(1x:a)", L"(-1:)", L"(3:ab)", L"(2:abc)", L"1:a)", L"(2147483647:a)", L"(4294967297:a)"})
    {
        int position = 0;
        KXString text;
        EXPECT_FALSE(damaged.LoadStringFast(position, text, L"default")) << damaged;
        EXPECT_EQ(text, L"default");
    }
    EXPECT_EQ(AFTER(L"(2:abc)", LoadString()), L")");
    EXPECT_EQ(AFTER(L"(2147483647:a)", LoadString()), L"");
    EXPECT_EQ(KXString(L"(:x").LoadString(L"default"), L"default");
}
