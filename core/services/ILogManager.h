#pragma once

#include "core/text/KXString.h"

// Any thread may log.
class ILogManager
{
public:
    using Arguments = const KXString::CFormatArgument* const*;

    // The category bits whose lines are written, for every module. None at first.
    static constexpr int kAllCategories = ~0;
    virtual void SetCategories(int categories) = 0;
    virtual int GetCategories() = 0;

    virtual void Log(int category, const wchar_t* context, const wchar_t* format, Arguments arguments, int count) = 0;
    virtual void Log(int category, const wchar_t* context, const char* format, Arguments arguments, int count) = 0;

protected:
    ~ILogManager() = default;
};
