#pragma once

// Dates are days since 1899-12-30, as in `KXDateTime`.
class IKXDateTimeHelper
{
public:
    // Takes a year, an ISO 8601 date with or without a time, or an RFC 822 date; 0.0 for anything else.
    // A time that names its zone comes back as UTC. The result carries the markers that let
    // `KXDateTime::FormatISO8601` tell 1 January from a bare year, and midnight from a bare date.
    virtual double ParseDateTime(const wchar_t* text, bool flag) = 0;

    // English abbreviations, for 1 (Sunday) to 7 and for 1 to 12; empty for other numbers.
    virtual const wchar_t* GetDayName(int day, int style) = 0;
    virtual const wchar_t* GetMonthName(int month, int style) = 0;

    // Local standard time minus UTC, in days.
    virtual double GetTimeZoneOffset() = 0;

protected:
    ~IKXDateTimeHelper() = default;
};
