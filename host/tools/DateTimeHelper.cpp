/*
 * Turns date texts into a count of days since 30 December 1899, in UTC, with the time of day as
 * the fraction. ParseDateTime offers the trimmed text to ScanISO8601 and then to ScanRFC822, which
 * fill a Fields through a Scanner; ToDays checks the ranges and does the arithmetic. Zero means
 * that the text was not understood, so valid dates that would come out as zero get a marker added.
 * The remaining functions give English names and the local offset from UTC.
 */
#include "host/tools/DateTimeHelper.h"

#include "core/files/KXDateTime.h"
#include "core/text/KXString.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <span>

namespace
{

constexpr const wchar_t* kDayNames[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
constexpr const wchar_t* kMonthNames[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                          L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

constexpr int kMinutesPerHour = 60;
// A two-digit year below this one is of this century, any other of the last.
constexpr int kFirstYearOfLastCentury = 50;
constexpr int kThisCentury = 2000;
constexpr int kLastCentury = 1900;
// Day 0 of a KXDateTime.
constexpr std::chrono::year_month_day kDayZero = std::chrono::year(1899) / std::chrono::December / 30;

// Hours east of UTC, so the American zones are negative.
struct Zone
{
    const wchar_t* name;
    int hours;
};

constexpr Zone kZones[] = {{L"Z", 0},    {L"UT", 0},   {L"UTC", 0},  {L"GMT", 0},  {L"EST", -5}, {L"EDT", -4},
                           {L"CST", -6}, {L"CDT", -5}, {L"MST", -7}, {L"MDT", -6}, {L"PST", -8}, {L"PDT", -7}};

// The defaults stand for whatever a text leaves out: "2021-07" means the first of July, and a time
// without a zone is taken as UTC.
struct Fields
{
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int zoneMinutes = 0;
    bool hasMonth = false;
    bool hasTime = false;
};

// Each operation consumes what it names and says whether that was there.
class Scanner
{
public:
    explicit Scanner(const wchar_t* text) : m_pNext(text) {}

    bool AtEnd() const { return *m_pNext == 0; }

    bool OneOf(std::wstring_view characters)
    {
        // A view of a literal leaves out the terminating zero, so the end of the text is never
        // found here and the scan cannot run past it.
        const bool found = characters.find(*m_pNext) != characters.npos;
        m_pNext += found;
        return found;
    }

    bool RunOf(std::wstring_view characters)
    {
        const wchar_t* start = m_pNext;
        while (OneOf(characters))
            ;
        return m_pNext != start;
    }

    bool Number(int& value, int fewestDigits, int mostDigits)
    {
        int digits = 0;
        int number = 0;
        for (; digits < mostDigits && m_pNext[digits] >= L'0' && m_pNext[digits] <= L'9'; ++digits)
            number = number * 10 + (m_pNext[digits] - L'0');
        // Too few digits leave both the position and the value untouched, so a caller may try
        // another width or treat the number as optional.
        if (digits < fewestDigits)
            return false;
        m_pNext += digits;
        value = number;
        return true;
    }

    KXString Word()
    {
        const wchar_t* start = m_pNext;
        RunOf(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        return KXString(start, static_cast<int>(m_pNext - start));
    }

private:
    const wchar_t* m_pNext;
};

// From 1 on, or 0 when the word does not begin with one of the names.
int FindName(const KXString& word, std::span<const wchar_t* const> names)
{
    for (size_t index = 0; index < names.size(); ++index)
    {
        // Only the beginning has to match, so "July" and "Sunday" are found as well as "Jul" and
        // "Sun".
        if (word.BeginsWith(names[index], /*noCase=*/true))
            return static_cast<int>(index) + 1;
    }
    return 0;
}

const wchar_t* GetName(int number, std::span<const wchar_t* const> names)
{
    return number >= 1 && number <= std::ssize(names) ? names[number - 1] : L"";
}

bool ScanZone(Scanner& text, Fields& fields)
{
    text.RunOf(L" ");
    if (const KXString name = text.Word(); !name.IsEmpty())
    {
        const auto zone = std::find_if(std::begin(kZones), std::end(kZones),
                                       [&](const Zone& known) { return name.IsEqualNoCase(known.name); });
        if (zone == std::end(kZones))
            return false;
        fields.zoneMinutes = zone->hours * kMinutesPerHour;
    }

    // An offset may also follow a name, and is added to it: "GMT+02:00" gives 120 minutes, "-0530"
    // gives -330.
    const bool west = text.OneOf(L"-");
    if (!west && !text.OneOf(L"+"))
        return true;
    int hours = 0;
    int minutes = 0;
    if (!text.Number(hours, 2, 2))
        return false;
    text.OneOf(L":");
    // The minutes are optional and stay 0 when absent, as in "+02". A stray digit left behind is
    // refused by the AtEnd check in ScanTime.
    text.Number(minutes, 2, 2);
    fields.zoneMinutes += (west ? -1 : 1) * (hours * kMinutesPerHour + minutes);
    return hours < 24 && minutes < kMinutesPerHour;
}

// Takes the rest of the text. Fractions of a second are dropped, as they would be read as markers.
bool ScanTime(Scanner& text, Fields& fields)
{
    fields.hasTime = true;
    if (!text.Number(fields.hour, 1, 2))
        return false;
    if (text.OneOf(L":") && !text.Number(fields.minute, 2, 2))
        return false;
    if (text.OneOf(L":") && !text.Number(fields.second, 2, 2))
        return false;
    if (text.OneOf(L".,") && !text.RunOf(L"0123456789"))
        return false;
    return ScanZone(text, fields) && text.AtEnd();
}

// 2021, 2021-07, 2021-07-04, 20210704, 2021-07-04T13:05:09+02:00
bool ScanISO8601(Scanner text, Fields& fields)
{
    if (!text.Number(fields.year, 4, 4))
        return false;
    // A bare year leaves hasMonth unset, which lets ToDays tell "2021" from "2021-01-01".
    if (text.AtEnd())
        return true;

    fields.hasMonth = true;
    if (text.OneOf(L"-/"))
    {
        if (!text.Number(fields.month, 1, 2))
            return false;
        if (!text.AtEnd() && !(text.OneOf(L"-/") && text.Number(fields.day, 1, 2)))
            return false;
    }
    else if (!text.Number(fields.month, 2, 2) || !text.Number(fields.day, 2, 2))
    {
        return false;
    }
    return text.AtEnd() || (text.OneOf(L"Tt ") && ScanTime(text, fields));
}

// Sun, 4 Jul 2021 13:05:09 GMT, with or without the weekday and the time.
bool ScanRFC822(Scanner text, Fields& fields)
{
    if (const KXString weekday = text.Word(); !weekday.IsEmpty() && FindName(weekday, kDayNames) == 0)
        return false;
    text.RunOf(L", ");
    if (!text.Number(fields.day, 1, 2) || !text.RunOf(L" -"))
        return false;

    fields.hasMonth = true;
    // An unknown month gives 0, which passes here but is no valid date to ToDays.
    fields.month = FindName(text.Word(), kMonthNames);
    text.RunOf(L" -");
    // Four digits are tried first, as two would also match the start of "2021". In the short form
    // "49" is 2049 and "50" is 1950.
    if (!text.Number(fields.year, 4, 4))
    {
        if (!text.Number(fields.year, 2, 2))
            return false;
        fields.year += fields.year < kFirstYearOfLastCentury ? kThisCentury : kLastCentury;
    }
    return text.AtEnd() || (text.RunOf(L" ") && ScanTime(text, fields));
}

double ToDays(const Fields& fields)
{
    using namespace std::chrono;
    const year_month_day date(year(fields.year), month(fields.month), day(fields.day));
    // Dates such as 30 February fail ok(). Second 60 is let through for leap seconds and runs over
    // into the next minute.
    if (fields.year < 1 || !date.ok() || fields.hour > 23 || fields.minute > 59 || fields.second > 60)
        return 0;

    // Subtracting the zone gives UTC, and may move the date: 2021-07-04T13:05:09+02:00 becomes
    // 44381 days and 39909 seconds, which is 11:05:09.
    const seconds time = sys_days(date) - sys_days(kDayZero) + hours(fields.hour) +
                         minutes(fields.minute - fields.zoneMinutes) + seconds(fields.second);
    const double value = static_cast<double>(time.count()) / KXDateTime::kSecondsPerDay;
    // Midnight is judged after the shift to UTC, so 02:00+02:00 gets the marker too. Without it
    // the value would be that of a date with no time.
    if (fields.hasTime)
        return time % days(1) == seconds::zero() ? value + KXDateTime::kMidnightMarker : value;

    // A bare year has the plain value of its 1 January, so a date that names that day, or just
    // that January, is marked to differ. Day zero is marked because 0 means failure.
    const bool looksLikeYear = fields.hasMonth && fields.month == 1 && fields.day == 1;
    return looksLikeYear || value == 0 ? value + KXDateTime::kFullDateMarker : value;
}

} // namespace

double DateTimeHelper::ParseDateTime(const wchar_t* text, bool)
{
    KXString trimmed = text;
    trimmed.Trim();
    for (const auto scan : {ScanISO8601, ScanRFC822})
    {
        // Each attempt starts with fresh Fields and its own Scanner, so a failed one leaves
        // nothing behind. The first format that fits is final: "2021-13-01" gives 0 without the
        // other being tried.
        if (Fields fields; scan(Scanner(trimmed), fields))
            return ToDays(fields);
    }
    return 0;
}

// Days count from 1 for Sunday; a number out of range gives an empty text, as it does for months.
const wchar_t* DateTimeHelper::GetDayName(int day, int)
{
    return GetName(day, kDayNames);
}

const wchar_t* DateTimeHelper::GetMonthName(int month, int)
{
    return GetName(month, kMonthNames);
}

double DateTimeHelper::GetTimeZoneOffset()
{
    // Callers add exactly one hour for daylight saving, so that is what is taken off.
    constexpr int kDaylightSavingSeconds = 3600;

    // POSIX does not require localtime_r to read the zone setting itself.
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Positive east of UTC, in days: one hour east during daylight saving, 7200 - 3600 seconds
    // give 1/24.
    return static_cast<double>(local.tm_gmtoff - (local.tm_isdst > 0 ? kDaylightSavingSeconds : 0)) /
           KXDateTime::kSecondsPerDay;
}
