#include "host/tools/LogManager.h"

#include <cerrno>
#include <cstdio>
#include <vector>

void LogManager::Log(int category, const wchar_t* context, const wchar_t* format, Arguments arguments, int count)
{
    if (!(category & m_nCategories))
        return;

    // Callers log a failure and then ask for its reason.
    const int error = errno;

    std::vector<KXString::CFormatArgument> values;
    for (int index = 0; index < count; ++index)
        values.push_back(*arguments[index]);

    // A line without arguments is a format too ("100%% done" has one sign), but a null array would copy it as it is.
    static const KXString::CFormatArgument kNoArgument;
    KXString line = KXFormatString(L"[% 6d] %s: ", static_cast<int64_t>(m_Timer.GetElapsedMS()), context);
    line.AppendFormatV(format, values.empty() ? &kNoArgument : values.data(), count);
    std::fputs(KXStringUTF8(line.TrimRight(L"\r\n") + L'\n'), stderr);
    errno = error;
}

void LogManager::Log(int category, const wchar_t* context, const char* format, Arguments arguments, int count)
{
    if (category & m_nCategories)
        Log(category, context, KXFormatString(L"%s", format).GetString(), arguments, count);
}
