#pragma once

#include "core/text/KXString.h"

// Lets another module read and write a string while every allocation stays with the module that owns it.
class IKXDllString
{
public:
    virtual const wchar_t* Get() const = 0;
    // A negative length means up to the terminator.
    virtual void Set(const wchar_t* text, int length = -1) const = 0;
    virtual void Empty() const = 0;
    virtual wchar_t* GetBuffer(int length, bool keep) const = 0;
    virtual void ReleaseBuffer(int length) const = 0;

protected:
    ~IKXDllString() = default;
};

class KXDllString final : public IKXDllString
{
public:
    explicit KXDllString(KXString* string) : m_pString(string) {}
    explicit KXDllString(KXString& string) : m_pString(&string) {}

    const wchar_t* Get() const override { return m_pString->GetString(); }
    void Set(const wchar_t* text, int length = -1) const override
    {
        m_pString->FromStringInMemoryFast(text, length < 0 ? KXString::GetLength(text) : length);
    }
    void Empty() const override { m_pString->Empty(); }
    wchar_t* GetBuffer(int length, bool keep) const override
    {
        return m_pString->GetBuffer(length, /*exact=*/false, keep);
    }
    void ReleaseBuffer(int length) const override { m_pString->ReleaseBuffer(length); }

private:
    KXString* m_pString;
};
