/*
 * Runs the host's services, log, message output and date parsing, and compares their answers with
 * fixed ones. Several tests loop over a table of inputs and expected results, so a new case there
 * is a new row. Text for standard error is checked between CaptureStderr and GetCapturedStderr,
 * which go in pairs. Tests that change TZ or XDG_DATA_HOME unset it at their end, because the
 * environment belongs to the whole process and outlives the fixture.
 */
#include "core/app/CLogHelper.h"
#include "core/app/HostHelpers.h"
#include "core/files/KXDateTime.h"
#include "core/services/IKXDateTimeHelper.h"
#include "core/services/IKXFileSystemManager.h"
#include "core/services/IKXMessageBoxHelper.h"
#include "core/services/IKXProductInfo.h"
#include "core/services/ILogManager.h"
#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "core/text/KXCharacterHelper.h"
#include "tests/support/Host.h"
#include "tests/support/Process.h"

#include <gmock/gmock.h>
#include <thread>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

class Tools : public testing::Test
{
    test::Host m_Host;
};

TEST_F(Tools, TheLogWritesTheCategoriesAskedFor)
{
    CaptureStderr();
    // Logged before SetCategories is called and missing from the expected text: the category is
    // off until it is asked for.
    CLogHelper(LOG_CATEGORY_MP4, "Quiet").Log("by default");
    GetLogManager()->SetCategories(LOG_CATEGORY_MP4);
    CLogHelper(LOG_CATEGORY_FLAC, "Quiet").Log("another category");
    {
        CLogHelper log(LOG_CATEGORY_MP4, "A::B", /*logStartAndFinish=*/true);
        // The argument's own %d has to come out as it is, and 1LL << 40 does not fit 32 bits, so
        // %d must follow the type of its argument.
        log.Log("%s has %d", KXString(L"100%d é"), 1LL << 40);
        log.SetResult(0);
    }
    // The format ends its line itself, and the log must not add a second line break.
    CLogHelper::Log(LOG_CATEGORY_MP4, L"C", L"%d%d%d%d%s\r\n", 1, 2, 3, 4, "five");
    // The temporary dies at the end of the statement, which writes Finish. No result was set, so
    // none is printed.
    CLogHelper(LOG_CATEGORY_MP4, L"D", /*logStartAndFinish=*/true).Log(L"wide");
    // The expression has to match the whole captured text, so one line too many fails as well.
    EXPECT_THAT(GetCapturedStderr(), testing::MatchesRegex(R"(\[[ 0-9]+] A::B: Start
\[[ 0-9]+] A::B: 100%d é has 1099511627776
\[[ 0-9]+] A::B: Finish \(result: 0\) \([0-9]+ ms\)
\[[ 0-9]+] C: 1234five
\[[ 0-9]+] D: Start
\[[ 0-9]+] D: wide
\[[ 0-9]+] D: Finish \([0-9]+ ms\)
)"));
}

TEST_F(Tools, MessagesGoToStandardError)
{
    CaptureStderr();
    IMB(L"Disk 100%s full", L"Encoder", L"Key");
    // Joined before the capture is read, so a message from the other thread would show in the
    // comparison.
    std::jthread([] { IMB(L"Not on this thread", L"Encoder"); }).join();
    // Deleted at once, long before its delay of 600'000 is over, so its text must never appear.
    delete GetKXMessageBoxHelper()->ShowWaitMessage(L"Over too soon", 600'000);
    EXPECT_EQ(GetCapturedStderr(), "Encoder: Disk 100%s full\n");

    CaptureStderr();
    const std::unique_ptr<IKXWaitMessage> message(GetKXMessageBoxHelper()->ShowWaitMessage(L"Working...", 1));
    // The capture points descriptor 2 at a file, so opening it through /proc reads what has been
    // written so far without ending the capture.
    test::WaitUntil([] { return !test::ReadFile("/proc/self/fd/2").empty(); });
    EXPECT_EQ(GetCapturedStderr(), "Working...\n");
}

TEST_F(Tools, FindsTextAsAReaderWould)
{
    using enum IStringHelper::EFindFlags;
    struct Case
    {
        const wchar_t* text;
        const wchar_t* pattern;
        int flags;
        // Counted in wchar_t, which holds a whole code point here: the note sign and the space put
        // Ж at 2. -1 means not found.
        int index;
    };
    // In "bend ends end" the match inside "bend" at 1 counts for neither word flag: "ends" at 5
    // starts a word, and only the one at 10 is a whole word. The syllable 한 must not match 하 as if
    // its last letter were an accent.
    for (const Case& c : {Case{L"xaAb", L"AB", FIND_NO_CASE, 2},
                          {L"xaAb", L"AB", 0, -1},
                          {L"ab", L"abc", FIND_NO_CASE, -1},
                          {nullptr, L"a", FIND_NO_CASE, -1},
                          {L"\U0001F3B5 ЖΣ", L"жς", FIND_NO_CASE, 2},
                          {L"Björk", L"BJORK", FIND_NO_CASE, -1},
                          {L"Björk", L"BJORK", FIND_NO_CASE | FIND_NO_ACCENTS, 0},
                          {L"한", L"하", FIND_NO_ACCENTS, -1},
                          {L"The End", L"end", FIND_NO_CASE | FIND_AT_START, -1},
                          {L"bend ends end", L"end", FIND_AT_WORD_START, 5},
                          {L"bend ends end", L"end", FIND_WHOLE_WORD, 10}})
        EXPECT_EQ(GetStringHelper()->Find(c.text, c.pattern, c.flags), c.index) << KXString(c.text) << c.flags;

    EXPECT_TRUE(GetStringHelper()->GetMatchesTypedNavigation(L"Édith", L"ed"));
    EXPECT_FALSE(GetStringHelper()->GetMatchesTypedNavigation(L"Fred", L"ed"));
}

TEST_F(Tools, OrdersTexts)
{
    using enum IStringHelper::ECompareModes;
    IStringHelper* strings = GetStringHelper();
    struct Case
    {
        int mode;
        const wchar_t* lower;
        const wchar_t* higher;
    };
    // Accents only break ties: "éa" comes before "eb", yet after "ea". Natural order compares 009
    // with 10 as numbers, and the last row's numbers are too large for 64 bits, so digits cannot
    // simply be converted.
    for (const Case& c : {Case{COMPARE_EXACT, L"B", L"a"},
                          {COMPARE_NO_CASE, L"a", L"B"},
                          {COMPARE_NO_CASE, nullptr, L"a"},
                          {COMPARE_NO_CASE, L"éa", L"eb"},
                          {COMPARE_NO_CASE, L"ea", L"éa"},
                          {COMPARE_NO_CASE | COMPARE_BY_CODE_POINT, L"z", L"É"},
                          {COMPARE_NO_CASE, L"Track 10", L"Track 9"},
                          {COMPARE_NATURAL, L"track 009 b", L"Track 10 a"},
                          {COMPARE_NATURAL, L"99999999999999999998", L"99999999999999999999"}})
    {
        EXPECT_LT(strings->Compare(c.lower, c.higher, c.mode), 0) << KXString(c.higher);
        EXPECT_GT(strings->Compare(c.higher, c.lower, c.mode), 0) << KXString(c.higher);
        EXPECT_GT(strings->Compare(c.lower, c.higher, c.mode, /*ascending=*/false), 0);
    }
    EXPECT_EQ(strings->Compare(L"ÉCOLE", L"école"), 0);
    // Only the first 2 characters count, so X and y are not reached.
    EXPECT_EQ(strings->Compare(L"abX", L"ABy", COMPARE_NO_CASE, /*ascending=*/true, 2), 0);
}

TEST_F(Tools, KnowsAccentsAndAcceptableText)
{
    IStringHelper* strings = GetStringHelper();
    wchar_t text[] = L"Ångström Łódź ệ ≠ 한 \U0001F3B5";
    strings->RemoveAccents(text);
    // Ł has no Unicode decomposition and still becomes L, while ≠ and 한 have one and must stay.
    EXPECT_EQ(KXString(text), L"Angstrom Lodz e ≠ 한 \U0001F3B5");
    EXPECT_THAT(KXString(strings->GetAccentedVariants(L'e')).ToUTF8(), testing::StartsWith("èéêë"));
    EXPECT_TRUE(strings->GetAccentedVariants(L'5').IsEmpty());
    EXPECT_TRUE(strings->GetIsAcceptableText(L"a\té\r\n"));
    EXPECT_FALSE(strings->GetIsAcceptableText(L"a\x1b") || strings->GetIsAcceptableText(L"\xD800"));
}

TEST_F(Tools, ParsesDatesAndKeepsTheirPrecision)
{
    // A zone is converted to UTC: 01:05:09.5 at +02:30 is 22:35:09 on the day before, without the
    // fraction. A year alone stays a year, but a year and month get day 01. Rows that expect an
    // empty text are refused dates, such as 29 February in a year that is no leap year.
    for (const auto& [text, expected] : {std::pair{L"2021", L"2021"},
                                         {L" 2021-01-01 ", L"2021-01-01"},
                                         {L"2021-07", L"2021-07-01"},
                                         {L"20200229", L"2020-02-29"},
                                         {L"1899-12-30", L"1899-12-30"},
                                         {L"1750-07-28 20:15", L"1750-07-28T20:15:00"},
                                         {L"2021-07-04T00:00:00", L"2021-07-04T00:00:00"},
                                         {L"2021-07-04T13", L"2021-07-04T13:00:00"},
                                         {L"2021-07-04T01:05:09.5+02:30", L"2021-07-03T22:35:09"},
                                         {L"Sun, 4 Jul 2021 13:05:09 GMT", L"2021-07-04T13:05:09"},
                                         {L"Sunday, 06-Nov-94 08:49:37 -0100", L"1994-11-06T09:49:37"},
                                         {L"31 dec 2021 19:00 EST", L"2022-01-01T00:00:00"},
                                         {L"2021-02-29", L""},
                                         {L"2021-13-01", L""},
                                         {L"2021-07-04T24:00", L""},
                                         {L"2021-07-04x", L""},
                                         {L"4 Foo 2021", L""},
                                         {L"0000", L""},
                                         {L"12", L""},
                                         {L"soon", L""}})
    {
        KXDateTime date;
        date.Parse(text, false, false);
        EXPECT_EQ(date.FormatISO8601(/*utcSuffix=*/false, /*shortForms=*/true), expected) << KXString(text);
    }
}

TEST_F(Tools, TheZoneOffsetLeavesOutDaylightSaving)
{
    // Between them the first two are in daylight saving all year round.
    for (const auto& [zone, hours] :
         {std::pair{"AAA-1BBB,M3.5.0,M10.5.0", 1.0}, {"AAA5BBB,M10.1.0,M4.1.0", -5.0}, {"AAA-5:30", 5.5}})
    {
        // POSIX counts zones westward, so AAA-1 is one hour ahead of UTC.
        setenv("TZ", zone, 1);
        // The offset is a fraction of a day, hence the factor 24.
        EXPECT_DOUBLE_EQ(GetDateTimeHelper()->GetTimeZoneOffset() * 24, hours);
    }
    unsetenv("TZ");
}

// Also in a folder whose name is no UTF-8, as a listing gives it.
TEST_F(Tools, TellsFilesFoldersAndPatternsApart)
{
    for (const std::string folderName : {"\xC3\xA9", "\xE9"})
    {
        SCOPED_TRACE(testing::PrintToString(folderName));
        const test::TempFolder folder;
        test::WriteFile(folder / folderName + "/file", "");
        const auto path = [&](std::string name) {
            // A leading F stands for the folder under test, whose name is é once in UTF-8 and once
            // as a single byte.
            if (name.starts_with("F"))
                name.replace(0, 1, folderName);
            return KXString(KXCharacterHelper::DecodeFileSystemName(folder / name));
        };
        IKXFileSystemManager* files = GetFileSystemManager();

        EXPECT_TRUE(files->FileExists(path("F/file"), 0));
        EXPECT_FALSE(files->FileExists(path("F"), 0) || files->FileExists(path("none"), 0));
        // A pattern behind the last slash is ignored, whether or not a file matches it.
        for (const char* name : {"F", "F/", "F/*", "F/*.mp3"})
            EXPECT_TRUE(files->DirectoryExists(path(name), 0)) << name;
        for (const char* name : {"none", "none/*", "F/file", "F/file/*", "*/"})
            EXPECT_FALSE(files->DirectoryExists(path(name), 0)) << name;
        // Neither folder exists yet. The path fails only where a file stands in its way, as in the
        // next line.
        EXPECT_TRUE(files->CheckPath(path("F/new/deeper/"), 0));
        EXPECT_FALSE(files->CheckPath(path("F/file"), 0) || files->CheckPath(path("F/file/new/"), 0));
    }
}

// Bytes that are no UTF-8 stay the bytes of the folder.
TEST_F(Tools, TheProductsDataFolderIsWhereItsVariableLeads)
{
    const test::TempFolder folder;
    // Set after the fixture's host was built, so the folder has to be looked up later than that.
    setenv("XDG_DATA_HOME", (folder / "d\xE9").c_str(), 1);
    EXPECT_EQ(KXString(GetProductInfo()->GetApplicationDataFolder()).ToFileSystemName(), folder / "d\xE9/orvane/");
    EXPECT_TRUE(test::Exists(folder / "d\xE9/orvane/Temp/"));
    unsetenv("XDG_DATA_HOME");
}

} // namespace
