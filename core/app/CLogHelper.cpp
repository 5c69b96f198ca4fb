/*
 * Sends log lines to the host's log manager, each with the category and context of its helper or
 * call. Every overload ends in Write, which drops the line when there is no manager. With start
 * and finish logging on, the constructor writes the first line and the destructor the last one,
 * with the time from the timer.
 */
#include "core/app/CLogHelper.h"

#include "core/services/ILogManager.h"
#include "core/services/Services.h"

#include <iterator>

namespace
{

template <class Character>
void Write(int category, const wchar_t* context, const Character* format, ILogManager::Arguments arguments = nullptr,
           int count = 0)
{
    if (ILogManager* manager = GetLogManager(/*create=*/false))
        manager->Log(category, context, format, arguments, count);
}

KXString FromBytes(const char* text)
{
    KXString result;
    result.FromANSI(text);
    return result;
}

} // namespace

CLogHelper::CLogHelper(int category, const char* context, bool logStartAndFinish)
    : CLogHelper(category, FromBytes(context).GetString(), logStartAndFinish)
{}

CLogHelper::CLogHelper(int category, const wchar_t* context, bool logStartAndFinish)
    : m_nCategory(category), m_strContext(context), m_bLogStartAndFinish(logStartAndFinish)
{
    if (m_bLogStartAndFinish)
        Log("Start");
}

CLogHelper::~CLogHelper()
{
    if (!m_bLogStartAndFinish)
        return;

    const auto milliseconds = static_cast<int64_t>(m_Timer.GetElapsedMS());
    // kNoResult marks that SetResult was not called, so a result of that same value is left out of
    // the line too.
    if (m_nResult == kNoResult)
        Log("Finish (%d ms)", milliseconds);
    else
        Log("Finish (result: %d) (%d ms)", m_nResult, milliseconds);
}

void CLogHelper::Log(const char* format) const
{
    Write(m_nCategory, m_strContext, format);
}

void CLogHelper::Log(const wchar_t* format) const
{
    Write(m_nCategory, m_strContext, format);
}

void CLogHelper::Log(const char* format, const Argument& a1, const Argument& a2, const Argument& a3,
                     const Argument& a4) const
{
    // Four arguments are passed whatever the caller gave; the rest are default ones. The pointers
    // are good only during this call, as those defaults are temporaries.
    const Argument* const arguments[] = {&a1, &a2, &a3, &a4};
    Write(m_nCategory, m_strContext, format, arguments, std::size(arguments));
}

void CLogHelper::LogList(int category, const KXString& context, const wchar_t* format,
                         std::initializer_list<Argument> arguments)
{
    const Argument none;
    const Argument* pointers[kMaxStaticArguments];
    // Fills all 20 slots: with 3 arguments, slots 0 to 2 point at them and 3 to 19 at `none`.
    for (size_t index = 0; index < std::size(pointers); ++index)
        pointers[index] = index < arguments.size() ? arguments.begin() + index : &none;
    Write(category, context, format, pointers, kMaxStaticArguments);
}
