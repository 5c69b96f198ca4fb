#pragma once

#include <ctime>

class KXString;

enum EDaylightSavingsTimeTestModes : int
{
    DST_TEST_SYSTEM,
    DST_TEST_NORTH_AMERICA,
    DST_TEST_EUROPE,
};

// Days since 1899-12-30 00:00, with the time of day as the fraction. 0.0 is the null date, which stands for no date.
// Nothing in the value says whether it is local time or UTC.
class KXDateTime
{
public:
    static constexpr double kSecondsPerDay = 86400;
    static constexpr double kUnixEpoch = 25569;

    // Fractions that make the short ISO form write the whole date on 1 January, and the time of day at midnight.
    static constexpr double kFullDateMarker = 0.1 / kSecondsPerDay;
    static constexpr double kMidnightMarker = 0.2 / kSecondsPerDay;

    // The calendar fields of a value. Unlike the C library's, tm_yday is 1 on 1 January.
    struct KXBrokenOutDateTime : std::tm
    {
        KXBrokenOutDateTime() : std::tm() {}
        explicit KXBrokenOutDateTime(const KXDateTime& date, bool roundToSecond = true, bool withTime = true,
                                     bool withDate = true);

        // 0.0 when a field is out of range.
        double GetDouble() const;
        int GetYear() const;

        bool m_bValid = false;
    };

    KXDateTime() = default;
    KXDateTime(double days) : m_dDays(days) {}

    double GetDouble() const { return m_dDays; }
    operator double() const { return m_dDays; }
    bool IsNull() const { return m_dDays == 0; }

    // Both set the value to the present local time.
    KXDateTime& GetCurrentTime() { return GetCurrentTimeFromSystem(); }
    KXDateTime& GetCurrentTimeFromSystem();

    // Months count from 1; years 1 to 99 mean 1926 to 2025. Fields out of range give the null date.
    bool SetDateTime(int year, int month, int day, int hour, int minute, int second);

    // Sets the value to the n-th such weekday (1 is Sunday) of the month, or to the last when there are fewer.
    KXDateTime& GetDayOfWeekOccurence(int year, int month, int dayOfWeek, int occurrence);

    // Seconds since 1970-01-01. Earlier dates give 0.
    bool SetToTime(long long seconds, long long offset, bool toLocal, bool zeroIsNull);
    long long GetAsTime(long long offset, bool toUTC) const;

    // Without the host's date-time helper, local time is UTC.
    void ConvertToUTC();
    void ConvertToLocal();
    bool GetDaylightSavingsInEffect(EDaylightSavingsTimeTestModes mode) const;

    // None of these converts between zones: "GMT" and "Z" are for values that are UTC already.
    KXString GetFloatString() const;
    KXString FormatRFC822() const;
    KXString FormatISO8601(bool utcSuffix, bool shortForms) const;

    // Through the host, which is handed the flag. False leaves the null date.
    bool Parse(const wchar_t* text, bool flag = false, bool = true);

    // 1 is Sunday.
    static int GetDayOfWeek(int year, int month, int day);
    static int GetNumberLeapYearsInRange(int fromYear, int toYear);
    static int GetDaysInMonth(int month, int year);
    static int GetDayOfYear(int year, int month, int day);

private:
    double m_dDays = 0;
};
