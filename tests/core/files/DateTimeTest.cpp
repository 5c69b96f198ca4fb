#include "core/files/KXDateTime.h"
#include "core/text/KXString.h"
#include "tests/support/Host.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

constexpr double kSecond = 1 / KXDateTime::kSecondsPerDay;

class DateTime : public testing::Test
{
    test::Host m_Host;
};

KXDateTime Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    KXDateTime date;
    date.SetDateTime(year, month, day, hour, minute, second);
    return date;
}

} // namespace

TEST_F(DateTime, CalendarAgreesWithTheCLibrary)
{
    constexpr time_t kYear100 = -59011459200, kYear10000 = 253402300800, kStep = 97 * 86400 + 3701;
    for (time_t seconds = kYear100; seconds < kYear10000; seconds += kStep)
    {
        KXDateTime date;
        date.SetToTime(seconds, 0, /*toLocal=*/false, /*zeroIsNull=*/false);
        const KXDateTime::KXBrokenOutDateTime ours(date);
        std::tm theirs;
        gmtime_r(&seconds, &theirs);
        ++theirs.tm_yday;
        const auto fields = [](const std::tm& t) {
            return std::tie(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_yday);
        };
        ASSERT_EQ(fields(ours), fields(theirs));
        ASSERT_NEAR(ours.GetDouble(), date, kSecond / 1000);
        ASSERT_EQ(date.GetAsTime(0, /*toUTC=*/false), std::max<time_t>(seconds, 0));
    }
}

TEST_F(DateTime, CompletesYearsAndRejectsFieldsOutOfRange)
{
    EXPECT_EQ(Date(1904, 1, 1), 1462);
    EXPECT_EQ(Date(1899, 12, 30), KXDateTime::kFullDateMarker);
    EXPECT_EQ(Date(25, 1, 1), Date(2025, 1, 1));
    EXPECT_EQ(Date(26, 1, 1), Date(1926, 1, 1));
    EXPECT_EQ(Date(2023, 2, 30), Date(2023, 3, 2));
    for (const KXDateTime date : {Date(2023, 13, 1), Date(10000, 1, 1), Date(2023, 1, 32), Date(2023, 1, 1, 24)})
        EXPECT_TRUE(date.IsNull());
    for (const double days : {0.0, 1.2e7, -1e300, std::nan("")})
        EXPECT_FALSE(KXDateTime::KXBrokenOutDateTime(days).m_bValid) << days;
    EXPECT_EQ(KXDateTime::GetNumberLeapYearsInRange(1900, 2000), 25);
}

TEST_F(DateTime, FindsWeekdaysAndDaylightSavingRules)
{
    EXPECT_EQ(KXDateTime().GetDayOfWeekOccurence(2021, 10, 1, 5), Date(2021, 10, 31));
    EXPECT_EQ(KXDateTime().GetDayOfWeekOccurence(2021, 4, 7, 5), Date(2021, 4, 24));
    EXPECT_TRUE(KXDateTime().GetDayOfWeekOccurence(2021, 4, 7, 0).IsNull());

    for (const auto& [mode, start, end] :
         {std::tuple{DST_TEST_NORTH_AMERICA, Date(2021, 3, 14, 2), Date(2021, 11, 7, 1)},
          {DST_TEST_EUROPE, Date(2021, 3, 28, 2), Date(2021, 10, 31, 1)}})
    {
        EXPECT_TRUE(start.GetDaylightSavingsInEffect(mode) && end.GetDaylightSavingsInEffect(mode));
        EXPECT_FALSE(KXDateTime(start - kSecond).GetDaylightSavingsInEffect(mode));
        EXPECT_FALSE(KXDateTime(end + kSecond).GetDaylightSavingsInEffect(mode));
    }
}

TEST_F(DateTime, ConvertsBetweenZones)
{
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    for (const auto& [month, localHour] : {std::pair{1, 13}, {7, 14}})
    {
        KXDateTime date = Date(2021, month, 4, 12);
        date.ConvertToLocal();
        EXPECT_NEAR(date, Date(2021, month, 4, localHour), kSecond / 1000);
        EXPECT_EQ(date.GetAsTime(0, /*toUTC=*/true), Date(2021, month, 4, 12).GetAsTime(0, /*toUTC=*/false));
    }
}

TEST_F(DateTime, WritesAndReadsTextForms)
{
    const KXDateTime moment = Date(2021, 7, 4, 13, 5, 9);
    EXPECT_EQ(moment.FormatRFC822(), L"Sun, 4 Jul 2021 13:05:09 GMT");
    EXPECT_EQ(moment.FormatISO8601(/*utcSuffix=*/true, /*shortForms=*/false), L"2021-07-04T13:05:09Z");
    EXPECT_EQ(KXDateTime(45000.75).GetFloatString(), L"45000.75");

    const std::pair<double, const wchar_t*> shortForms[] = {
        {0, L""},
        {Date(2021, 7, 4) + 0.5 * kSecond, L"2021-07-04"},
        {Date(2021, 7, 4) - 0.005 * kSecond, L"2021-07-04"},
        {Date(2021, 7, 4, 0, 0, 1), L"2021-07-04"},
        {Date(2021, 1, 1, 0, 0, 1), L"2021"},
        {Date(2021, 7, 4, 0, 0, 2), L"2021-07-04T00:00:02"},
        {Date(2021, 7, 4) + 1.02 * kSecond, L"2021-07-04T00:00:01"},
        {Date(2022, 1, 1) - 0.3 * kSecond, L"2022-01-01T00:00:00"},
    };
    for (const auto& [days, text] : shortForms)
        EXPECT_EQ(KXDateTime(days).FormatISO8601(/*utcSuffix=*/false, /*shortForms=*/true), text);

    KXDateTime parsed;
    for (const wchar_t* text : {L"2021", L"2021-01-01", L"2021-07-04", L"2021-07-04T00:00:00", L"2021-07-04T13:05:09"})
    {
        EXPECT_TRUE(parsed.Parse(text));
        EXPECT_EQ(parsed.FormatISO8601(/*utcSuffix=*/false, /*shortForms=*/true), text);
    }
    EXPECT_FALSE(parsed.Parse(L"never"));
    EXPECT_TRUE(parsed.IsNull());
}
