#include "core/app/CLogHelper.h"

#include "core/services/ILogManager.h"
#include "core/services/Services.h"

#include <iterator>

namespace
{

template <class Character>
void Write(int category, const wchar_t* context, const Character* format, ILogManager::Arguments arguments, int count)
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
    if (m_nResult == kNoResult)
        Log("Finish (%d ms)", milliseconds);
    else
        Log("Finish (result: %d) (%d ms)", m_nResult, milliseconds);
}

// The host formats a line only when it is given arguments, so a line without any gets four that are left out, as the
// form with arguments does.
void CLogHelper::Log(const char* format) const
{
    Log(format, {});
}

void CLogHelper::Log(const wchar_t* format) const
{
    const Argument none;
    const Argument* const arguments[] = {&none, &none, &none, &none};
    Write(m_nCategory, m_strContext, format, arguments, std::size(arguments));
}

void CLogHelper::Log(const char* format, const Argument& a1, const Argument& a2, const Argument& a3,
                     const Argument& a4) const
{
    const Argument* const arguments[] = {&a1, &a2, &a3, &a4};
    Write(m_nCategory, m_strContext, format, arguments, std::size(arguments));
}

void CLogHelper::LogList(int category, const KXString& context, const wchar_t* format,
                         std::initializer_list<Argument> arguments)
{
    const Argument none;
    const Argument* pointers[kMaxStaticArguments];
    for (size_t index = 0; index < std::size(pointers); ++index)
        pointers[index] = index < arguments.size() ? arguments.begin() + index : &none;
    Write(category, context, format, pointers, kMaxStaticArguments);
}
