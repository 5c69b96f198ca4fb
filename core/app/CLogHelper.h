#pragma once

#include "core/app/KXTimer.h"
#include "core/text/KXString.h"

#include <initializer_list>

enum LOG_CATEGORIES : int
{
    LOG_CATEGORY_CORE = 0x1,
    LOG_CATEGORY_INSTALLER = 0x40,
    LOG_CATEGORY_MP4 = 0x100,
    LOG_CATEGORY_FLAC = 0x200,
};

// Writes lines to the host's log under the name of the calling function. Without the host they are dropped.
class CLogHelper
{
public:
    using Argument = KXString::CFormatArgument;

    static constexpr int kMaxStaticArguments = 20;

    // With `logStartAndFinish` it writes "Start" now, and the time taken when it is destroyed.
    CLogHelper(int category, const char* context, bool logStartAndFinish = false);
    CLogHelper(int category, const wchar_t* context, bool logStartAndFinish = false);
    ~CLogHelper();
    CLogHelper(const CLogHelper&) = delete;
    CLogHelper& operator=(const CLogHelper&) = delete;

    // The text is always a format: outside text goes in an argument.
    void Log(const char* format) const;
    void Log(const wchar_t* format) const;
    void Log(const char* format, const Argument& a1, const Argument& a2 = {}, const Argument& a3 = {},
             const Argument& a4 = {}) const;

    template <class... Arguments>
    static void Log(int category, const KXString& context, const wchar_t* format, const Arguments&... arguments)
    {
        static_assert(sizeof...(Arguments) <= kMaxStaticArguments);
        LogList(category, context, format, {Argument(arguments)...});
    }

    // Shown in the finish line.
    void SetResult(int result) { m_nResult = result; }

private:
    static constexpr int kNoResult = static_cast<int>(0x8a33f231);

    static void LogList(int category, const KXString& context, const wchar_t* format,
                        std::initializer_list<Argument> arguments);

    int m_nCategory;
    KXString m_strContext;
    bool m_bLogStartAndFinish;
    KXTimer m_Timer;
    int m_nResult = kNoResult;
};
