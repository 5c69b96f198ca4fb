#pragma once

#include <utility>

// Plain wide strings that one module allocates and another frees.
namespace KXCom
{

// Never null: a null text gives an empty string.
wchar_t* SysAllocString(const wchar_t* text);
void SysFreeString(const wchar_t* text);

} // namespace KXCom

// Owns a string of KXCom::SysAllocString. It is null until something is set.
class KXXString
{
public:
    KXXString() = default;
    explicit KXXString(const wchar_t* text) : m_pText(KXCom::SysAllocString(text)) {}
    KXXString(const KXXString& other) : KXXString(other.m_pText) {}
    KXXString(KXXString&& other) noexcept : m_pText(std::exchange(other.m_pText, nullptr)) {}
    ~KXXString() { KXCom::SysFreeString(m_pText); }

    KXXString& operator=(KXXString other) noexcept
    {
        std::swap(m_pText, other.m_pText);
        return *this;
    }

    void Set(const wchar_t* text) { *this = KXXString(text); }
    const wchar_t* Get() const { return m_pText; }
    bool IsEmpty() const { return !m_pText || !*m_pText; }

private:
    wchar_t* m_pText = nullptr;
};
