/*
 * Pairs new[] with delete[] here, so that memory returns to the allocator it came from.
 */
#include "core/text/KXXString.h"

#include <cwchar>

wchar_t* KXCom::SysAllocString(const wchar_t* text)
{
    if (!text)
        text = L"";
    return std::wcscpy(new wchar_t[std::wcslen(text) + 1], text);
}

void KXCom::SysFreeString(const wchar_t* text)
{
    delete[] text;
}
