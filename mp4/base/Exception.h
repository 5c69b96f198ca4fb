#pragma once

#include "core/text/KXString.h"

// What atoms and their stream throw. CMp4File turns it into its error text.
class Exception
{
public:
    // The file ends inside an atom.
    static constexpr const wchar_t* kReadPastEOF = L"Read past EOF";
    static constexpr const wchar_t* kShortRead = L"Read did not get the number of bytes requested";
    static constexpr const wchar_t* kOpenFailed = L"Failed to open file";
    static constexpr const wchar_t* kSeekFailed = L"Failed to seek in file";
    static constexpr const wchar_t* kWriteFailed = L"Failed to write file";

    explicit Exception(const wchar_t* text) : m_strMessage(text) {}
    template <class... Arguments>
    Exception(const wchar_t* format, const Arguments&... arguments)
    {
        m_strMessage.Format(format, arguments...);
    }

    const KXString& GetMessage() const { return m_strMessage; }

private:
    KXString m_strMessage;
};
