/*
 * Starts a message box descriptor with empty texts, sets its no-show-again fields together, and
 * pins its memory layout at compile time.
 */
#include "core/services/IKXMessageBoxHelper.h"

#include <cstddef>

// Adding, removing or resizing a field ahead of these offsets stops the build instead of silently
// moving the ones behind it.
static_assert(offsetof(KXMessageBoxDescriptor, m_bNoShowAgainFlag) == 48);
static_assert(offsetof(KXMessageBoxDescriptor, m_nReserved2140) == 2140 && sizeof(KXMessageBoxDescriptor) == 2168);

KXMessageBoxDescriptor::KXMessageBoxDescriptor()
{
    m_strText.Set(L"");
    m_strCaption.Set(L"");
    SetNoShowAgain(L"", L"", /*flag=*/false, L"");
    m_strReserved2128.Set(L"");
    for (KXXString& text : m_aryReserved56)
        text.Set(L"");
    for (KXXString& text : m_aryReserved2144)
        text.Set(L"");
}

void KXMessageBoxDescriptor::SetNoShowAgain(const wchar_t* key, const wchar_t* second, bool flag, const wchar_t* third)
{
    m_strNoShowAgainKey.Set(key);
    m_strNoShowAgainSecond.Set(second);
    m_strNoShowAgainThird.Set(third);
    m_bNoShowAgainFlag = flag;
}
