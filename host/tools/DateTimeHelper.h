/*
 * Reads dates into day numbers, and supplies English day and month names and the standard-time
 * offset.
 */
#pragma once

#include "core/services/IKXDateTimeHelper.h"

class DateTimeHelper final : public IKXDateTimeHelper
{
public:
    double ParseDateTime(const wchar_t* text, bool flag) override;
    const wchar_t* GetDayName(int day, int style) override;
    const wchar_t* GetMonthName(int month, int style) override;
    double GetTimeZoneOffset() override;
};
