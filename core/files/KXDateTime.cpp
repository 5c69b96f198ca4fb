/*
 * Keeps a moment as a number of days, the time being the fraction, and converts it from and to
 * calendar fields, Unix seconds, local time and text. Day 2 is 1 January 1900. The value 0 is the
 * null date, so GetDouble and SetToTime move a real 0 to kFullDateMarker. GetDouble turns fields
 * into days and the constructor of KXBrokenOutDateTime turns days into fields, both with the
 * calendar functions here. The standard offset and the names of days and months come from the date
 * helper.
 */
#include "core/files/KXDateTime.h"

#include "core/services/IKXDateTimeHelper.h"
#include "core/services/Services.h"
#include "core/text/KXString.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{

constexpr double kSecond = 1 / KXDateTime::kSecondsPerDay;
constexpr double kTolerance = 0.01 * kSecond;
constexpr double kHour = 1.0 / 24;
constexpr int kMSPerDay = 86'400'000;
constexpr int kMSPerSecond = 1000;
constexpr int64_t kToleranceMS = 10;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;
constexpr int kBaseYear = 1900; // Of tm_year.
constexpr int kThisCentury = 2000;
constexpr double kFirstDayOfBaseYear = 2;
constexpr int kMaxYear = 9999;
constexpr int kLastTwoDigitYear = 2025;
constexpr int kSunday = 1;
constexpr int kDaysPerWeek = 7;

// The calendar repeats itself, weekdays included, after so many years.
constexpr int kYearsPerCycle = 400;
constexpr int kDaysPerCycle = 146097;
constexpr int kMaxCycles = 77;

enum EMonths
{
    January = 1,
    February,
    March,
    October = 10,
    November,
    December,
};

int FloorDivide(int a, int b)
{
    // Rounds down for a negative a too, given a positive b: -1 by 4 gives 0 - 1 = -1. Plain
    // division would miscount the leap years before year 0.
    return a / b - (a % b < 0);
}

int Modulo(int a, int b)
{
    return a - FloorDivide(a, b) * b;
}

int CountLeapYearsThrough(int year)
{
    return FloorDivide(year, 4) - FloorDivide(year, 100) + FloorDivide(year, 400);
}

double GetFirstDayOfYear(int year)
{
    // For 1970 this is 2 + 365 * 70 + 17 = 25569, with 17 leap days from 1900 to 1969.
    return kFirstDayOfBaseYear + 365.0 * (year - kBaseYear) + CountLeapYearsThrough(year - 1) -
           CountLeapYearsThrough(kBaseYear - 1);
}

double AvoidNull(double days)
{
    return days == 0 ? KXDateTime::kFullDateMarker : days;
}

// What lies within the tolerance of midnight, on either side, is midnight.
double GetTimeOfDay(double days)
{
    // With floor the time runs forward on negative days as well: -1.25 is 18:00 on day -2, which
    // matches how GetDouble adds the time.
    const double fraction = days - std::floor(days);
    return fraction < kTolerance || fraction + kTolerance > 1 ? 0 : fraction;
}

void SetDateFields(std::tm& fields, int day)
{
    // Whole cycles are taken out because std::chrono::year ends at 32767, and come back as 400
    // years each. Day 146098 is computed as day 1, 31 December 1899, and becomes 31 December 2299.
    const int cycles = day / kDaysPerCycle;
    const std::chrono::days sinceUnixEpoch(day % kDaysPerCycle - static_cast<int>(KXDateTime::kUnixEpoch));
    const std::chrono::year_month_day date{std::chrono::sys_days(sinceUnixEpoch)};
    const int year = static_cast<int>(date.year()) + cycles * kYearsPerCycle;
    const int month = static_cast<unsigned>(date.month());
    fields.tm_year = year - kBaseYear;
    fields.tm_mon = month - 1;
    fields.tm_mday = static_cast<unsigned>(date.day());
    fields.tm_wday = KXDateTime::GetDayOfWeek(year, month, fields.tm_mday) - 1;
    // Counts from 1, where the C library counts tm_yday from 0; FormatISO8601 relies on this.
    fields.tm_yday = KXDateTime::GetDayOfYear(year, month, fields.tm_mday);
}

double GetSunday(int year, int month, int occurrence)
{
    return KXDateTime().GetDayOfWeekOccurence(year, month, kSunday, occurrence);
}

double GetStandardOffset()
{
    IKXDateTimeHelper* helper = GetDateTimeHelper(true);
    return helper ? helper->GetTimeZoneOffset() : 0;
}

bool GetSystemDaylightSavings(const KXDateTime& local)
{
    if (!GetDateTimeHelper(true))
        return false;
    // Local standard time less the standard offset is UTC, which localtime_r needs. GetAsTime must
    // not convert here, because its conversion calls this function again.
    const time_t utc = local.GetAsTime(0, false) - std::llround(GetStandardOffset() * KXDateTime::kSecondsPerDay);
    std::tm fields;
    return localtime_r(&utc, &fields) && fields.tm_isdst > 0;
}

} // namespace

KXDateTime::KXBrokenOutDateTime::KXBrokenOutDateTime(const KXDateTime& date, bool roundToSecond, bool withTime,
                                                     bool withDate)
    : std::tm()
{
    const double days = date.GetDouble();
    // The limit keeps the day number within int for the cast below; a time alone does not need it.
    // Refused dates leave all fields zero, which GetDouble turns back into null.
    const bool inRange = std::abs(days - 1) < (kMaxCycles + 1.0) * kDaysPerCycle;
    if (date.IsNull() || !std::isfinite(days) || (withDate && !inRange))
        return;
    m_bValid = true;

    int ms = withTime ? static_cast<int>(GetTimeOfDay(days) * kSecondsPerDay * kMSPerSecond + 0.5) : 0;
    // 23:59:59.6 is 86,399,600 ms and rounds to 86,400,000. The time then wraps to 00:00:00, and
    // the division by kMSPerDay below adds the day.
    if (roundToSecond)
        ms = (ms + kMSPerSecond / 2) / kMSPerSecond * kMSPerSecond;
    const int seconds = ms % kMSPerDay / kMSPerSecond;
    tm_hour = seconds / kSecondsPerHour;
    tm_min = seconds / kSecondsPerMinute % kMinutesPerHour;
    tm_sec = seconds % kSecondsPerMinute;
    // The tolerance moves a moment just short of midnight to the next day, as GetTimeOfDay made
    // its time 0. The ms are 0 in that case, so the day is not carried twice.
    if (withDate)
        SetDateFields(*this, static_cast<int>(std::floor(days + kTolerance)) + ms / kMSPerDay);
}

int KXDateTime::KXBrokenOutDateTime::GetYear() const
{
    return tm_year + kBaseYear;
}

double KXDateTime::KXBrokenOutDateTime::GetDouble() const
{
    // The day is not checked against the length of the month: 31 April comes out as 1 May. Refused
    // fields give the null date.
    if (tm_year < -kMaxYear - kBaseYear || tm_year > kMaxYear - kBaseYear || tm_mon < 0 || tm_mon >= December ||
        tm_mday < 1 || tm_mday > 31 || tm_hour > 23 || tm_min > 59 || tm_sec > 59)
        return 0;
    const double day = GetFirstDayOfYear(GetYear()) + GetDayOfYear(GetYear(), tm_mon + 1, tm_mday) - 1;
    return AvoidNull(day + (tm_hour * double{kSecondsPerHour} + tm_min * double{kSecondsPerMinute} + tm_sec) /
                               kSecondsPerDay);
}

KXDateTime& KXDateTime::GetCurrentTimeFromSystem()
{
    SetToTime(std::time(nullptr), 0, /*toLocal=*/true, /*zeroIsNull=*/true);
    return *this;
}

bool KXDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // Two digits up to 25 belong to this century: 25 is 2025, 26 is 1926. The year 0 stays as it
    // is.
    if (year <= 99 && year != 0)
        year += year + kThisCentury <= kLastTwoDigitYear ? kThisCentury : kBaseYear;
    KXBrokenOutDateTime fields;
    fields.tm_year = year - kBaseYear;
    fields.tm_mon = std::max(month, 0) - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    m_dDays = fields.GetDouble();
    // True even when the fields were refused, so a caller has to look at IsNull.
    return true;
}

KXDateTime& KXDateTime::GetDayOfWeekOccurence(int year, int month, int dayOfWeek, int occurrence)
{
    m_dDays = 0;
    if (occurrence < 1)
        return *this;
    // 1 November 2024 is a Friday, 6, so the first Sunday is 1 + Modulo(1 - 6, 7) = 3.
    const int first = 1 + Modulo(dayOfWeek - GetDayOfWeek(year, month, 1), kDaysPerWeek);
    const int laterOnes = (GetDaysInMonth(month, year) - first) / kDaysPerWeek;
    // An occurrence beyond the last gives the last one, which is how kLast finds the last Sunday
    // of a month with only four.
    SetDateTime(year, month, first + kDaysPerWeek * std::min(occurrence - 1, laterOnes), 0, 0, 0);
    return *this;
}

bool KXDateTime::SetToTime(long long seconds, long long offset, bool toLocal, bool zeroIsNull)
{
    const double elapsed = static_cast<double>(seconds) - static_cast<double>(offset);
    // The offset is what the caller's count shows at the Unix epoch; GetAsTime adds it again.
    m_dDays = seconds == 0 && zeroIsNull ? 0 : AvoidNull(elapsed / kSecondsPerDay + kUnixEpoch);
    if (toLocal)
        ConvertToLocal();
    return true;
}

long long KXDateTime::GetAsTime(long long offset, bool toUTC) const
{
    constexpr double kLatest = 0x1p62;
    if (IsNull())
        return 0;
    KXDateTime date = *this;
    if (toUTC)
        date.ConvertToUTC();
    const double days = date.IsNull() ? -1 : date.m_dDays - kUnixEpoch;
    const double seconds = static_cast<double>(offset) + days * kSecondsPerDay;
    // The added half rounds to the nearest second, and kLatest keeps the cast in range. Without an
    // offset, moments before 1970 give 0, just as the null date does.
    return seconds > 0 ? static_cast<long long>(std::min(seconds + 0.5, kLatest)) : 0;
}

void KXDateTime::ConvertToUTC()
{
    if (!IsNull())
        m_dDays -= GetStandardOffset() + (GetSystemDaylightSavings(*this) ? kHour : 0);
}

void KXDateTime::ConvertToLocal()
{
    if (IsNull())
        return;
    // The offset goes on first, because the daylight test expects local standard time.
    m_dDays += GetStandardOffset();
    if (GetSystemDaylightSavings(*this))
        m_dDays += kHour;
}

bool KXDateTime::GetDaylightSavingsInEffect(EDaylightSavingsTimeTestModes mode) const
{
    constexpr int kLast = 5;
    const int year = KXBrokenOutDateTime(*this, /*roundToSecond=*/false, /*withTime=*/false).GetYear();
    const auto isBetween = [this](double startDay, double endDay) {
        // The period runs from 2:00 on the first day to 1:00 on the last, for North America in
        // 2024 from 10 March to 3 November. An end before the start is read as a period across the
        // new year.
        const double start = startDay + 2 * kHour;
        const double end = endDay + kHour;
        return end < start ? m_dDays >= start || m_dDays <= end : m_dDays >= start && m_dDays <= end;
    };

    switch (mode)
    {
    case DST_TEST_SYSTEM:
        return GetSystemDaylightSavings(*this);
    case DST_TEST_NORTH_AMERICA:
        return isBetween(GetSunday(year, March, 2), GetSunday(year, November, 1));
    case DST_TEST_EUROPE:
        return isBetween(GetSunday(year, March, kLast), GetSunday(year, October, kLast));
    }
    return IsNull();
}

KXString KXDateTime::GetFloatString() const
{
    KXString text;
    if (!IsNull())
        text.FromDecimal(m_dDays, -1, false, 0, 0);
    return text;
}

KXString KXDateTime::FormatRFC822() const
{
    // The text says GMT but nothing is converted, so the date must be in UTC already. LoadTarget
    // sees to that and leaves out null dates.
    const KXBrokenOutDateTime fields(*this);
    IKXDateTimeHelper* helper = GetDateTimeHelper(true);
    const KXString day = helper ? helper->GetDayName(fields.m_bValid ? fields.tm_wday + 1 : -1, 0) : L"";
    const KXString month = helper ? helper->GetMonthName(fields.tm_mon + 1, 0) : L"";
    return KXFormatString(L"%s, %d %s %d %02d:%02d:%02d GMT", day, fields.tm_mday, month, fields.GetYear(),
                          fields.tm_hour, fields.tm_min, fields.tm_sec);
}

KXString KXDateTime::FormatISO8601(bool utcSuffix, bool shortForms) const
{
    if (IsNull())
        return {};
    const KXBrokenOutDateTime fields(*this);
    const KXString date = KXFormatString(L"%04d-%02d-%02d", fields.GetYear(), fields.tm_mon + 1, fields.tm_mday);

    // In whole milliseconds, as the fields are: a day's fraction misses most whole seconds by a little.
    const int64_t ms = std::llround(GetTimeOfDay(m_dDays) * kSecondsPerDay * kMSPerSecond);
    const auto isMarked = [ms](double marker) {
        return std::abs(ms - std::llround(marker * kSecondsPerDay * kMSPerSecond)) <= kToleranceMS;
    };
    // Up to a second past midnight stands for a date without a time, unless it is kMidnightMarker.
    // 1 January then shortens to the year alone, such as 2024, unless kFullDateMarker asks for the
    // whole date.
    if (shortForms && ms <= kMSPerSecond && !isMarked(kMidnightMarker))
        return fields.tm_yday == 1 && !isMarked(kFullDateMarker) ? KXFormatString(L"%d", fields.GetYear()) : date;
    return KXFormatString(L"%sT%02d:%02d:%02d%s", date, fields.tm_hour, fields.tm_min, fields.tm_sec,
                          utcSuffix ? L"Z" : L"");
}

bool KXDateTime::Parse(const wchar_t* text, bool flag, bool)
{
    IKXDateTimeHelper* helper = GetDateTimeHelper(true);
    // A failed parse also clears the date that was held before.
    m_dDays = helper && text && *text ? helper->ParseDateTime(text, flag) : 0;
    return !IsNull();
}

int KXDateTime::GetDayOfWeek(int year, int month, int day)
{
    // Day 1 of the scale is a Sunday.
    const int firstDay = static_cast<int>(GetFirstDayOfYear(Modulo(year, kYearsPerCycle)));
    // One is taken off because the day of the year starts at 1, and one because day 1 is the
    // Sunday. For 1 January 1900, day 2, that is 2 + 1 - 2 = 1, and kSunday makes it 2, a Monday.
    // Shifting by whole cycles does not change this.
    return Modulo(firstDay + GetDayOfYear(year, month, day) - 2, kDaysPerWeek) + kSunday;
}

int KXDateTime::GetNumberLeapYearsInRange(int fromYear, int toYear)
{
    // Both ends count: 1900 to 2000 gives 485 - 460 = 25.
    return toYear < fromYear ? 0 : CountLeapYearsThrough(toYear) - CountLeapYearsThrough(fromYear - 1);
}

// The month comes before the year here, unlike in GetDayOfYear and GetDayOfWeek. A month out of
// range has 0 days.
int KXDateTime::GetDaysInMonth(int month, int year)
{
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < January || month > December)
        return 0;
    return kDays[month - 1] + (month == February ? GetNumberLeapYearsInRange(year, year) : 0);
}

int KXDateTime::GetDayOfYear(int year, int month, int day)
{
    // 1 March 2024 is 31 + 29 + 1 = 61. With a month above 12 the day comes back unchanged.
    for (int earlier = January; earlier < month && month <= December; ++earlier)
        day += GetDaysInMonth(earlier, year);
    return day;
}
