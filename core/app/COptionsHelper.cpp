/*
 * Forwards the reads and changes of one settings key to the store's helper, which the constructor
 * asks for once, and gives the fallback answer itself when there is none. Binary values and text
 * bytes arrive through a KXDllBuffer: the store sizes and fills a KXBuffer of this module, and the
 * result is copied out from there. Transactions wrap the caller's function in a Change, through
 * which the store can call back.
 */
#include "core/app/COptionsHelper.h"

#include "core/containers/KXBuffer.h"
#include "core/containers/KXStringArray.h"
#include "core/services/Services.h"

#include <algorithm>

COptionsHelper::COptionsHelper(const wchar_t* keyPath, bool allUsers)
    : m_pOptions(CreateOptionsHelperName(keyPath, allUsers))
{}

KXString COptionsHelper::Get(const wchar_t* name, const KXString& defaultValue, int flags, const KXString& context,
                             int reserved) const
{
    return m_pOptions ? KXString(m_pOptions->GetText(name, defaultValue, flags, context, reserved)) : defaultValue;
}

int COptionsHelper::Get(const wchar_t* name, int defaultValue, int flags, int reserved) const
{
    return m_pOptions ? m_pOptions->GetInteger(name, defaultValue, flags, reserved) : defaultValue;
}

bool COptionsHelper::Get(const wchar_t* name, void* buffer, int& size, int flags, int reserved) const
{
    KXBuffer value;
    // Holds only a pointer to `value`, so `value` has to be declared first and outlive it.
    const KXDllBuffer filler(&value);
    // The size check comes last, as the length is known only once the store has filled the buffer.
    // With room for 4 bytes and a value of 6, the answer is false and `size` stays 4; with room
    // for 8 it becomes 6.
    if (!m_pOptions || !m_pOptions->GetBinary(name, &filler, flags, reserved) || value.GetSize() > size)
        return false;

    size = static_cast<int>(value.GetSize());
    std::copy(value.begin(), value.end(), static_cast<unsigned char*>(buffer));
    return true;
}

int COptionsHelper::Set(const wchar_t* name, const wchar_t* value, int flags, const wchar_t* context, int reserved)
{
    return m_pOptions ? m_pOptions->SetText(name, value, flags, context, reserved) : 0;
}

int COptionsHelper::Set(const wchar_t* name, int value, int flags, int reserved)
{
    return m_pOptions ? m_pOptions->SetInteger(name, value, flags, reserved) : 0;
}

int COptionsHelper::Set(const wchar_t* name, const void* data, int bytes, int flags, int reserved)
{
    return m_pOptions ? m_pOptions->SetBinary(name, data, bytes, flags, reserved) : 0;
}

bool COptionsHelper::GetChildren(KXStringArray& names, bool clear) const
{
    // Clearing comes before the check for a store, so the list is emptied even when the answer is
    // false.
    if (clear)
        names.RemoveAll();
    if (!m_pOptions)
        return false;

    // The same separator has to go to the store and to the split, since the names come back as one
    // text.
    const wchar_t* separator = L"\x01";
    KXStringArray children;
    children.InitFromList(KXString(m_pOptions->GetChildren(separator)), separator);
    for (const KXString& child : children)
        names.Add(child);
    return true;
}

int COptionsHelper::Delete(const wchar_t* name)
{
    return m_pOptions ? m_pOptions->Delete(name) : 0;
}

int COptionsHelper::DeleteAll()
{
    return m_pOptions ? m_pOptions->DeleteAll() : 0;
}

namespace
{

class Change final : public IKXOptionsChange
{
public:
    explicit Change(const std::function<bool()>& change) : m_Change(change) {}
    bool Apply() const override { return m_Change(); }

private:
    // A reference, not a copy: a Change must not outlive the caller's function. Those made here
    // are temporaries that last for the one call into the store.
    const std::function<bool()>& m_Change;
};

} // namespace

int COptionsHelper::Transact(const std::function<bool()>& change)
{
    return m_pOptions ? m_pOptions->Transact(Change(change)) : 0;
}

KXString COptionsHelper::TryTransact(const std::function<bool()>& change)
{
    return m_pOptions ? KXString(m_pOptions->TryTransact(Change(change))) : KXString();
}

// On success the old content of `bytes` is replaced; on failure it is left as it was.
bool COptionsHelper::GetTextBytes(const wchar_t* name, std::string& bytes) const
{
    KXBuffer value;
    const KXDllBuffer filler(&value);
    if (!m_pOptions || !m_pOptions->GetTextBytes(name, &filler))
        return false;
    bytes.assign(value.begin(), value.end());
    return true;
}

int COptionsHelper::SetTextBytes(const wchar_t* name, std::string_view bytes)
{
    // The length goes along, so the view needs no terminating zero.
    return m_pOptions ? m_pOptions->SetTextBytes(name, bytes.data(), static_cast<int>(bytes.size())) : 0;
}

int COptionsHelper::DeleteChild(const KXString& child, bool flag)
{
    return m_pOptions ? m_pOptions->DeleteChild(child, flag) : 0;
}

void KXDllBuffer::SetSize(int64_t size) const
{
    // A negative size counts as 0.
    m_pBuffer->SetSize(std::max<int64_t>(size, 0));
}

unsigned char* KXDllBuffer::GetBuffer() const
{
    return m_pBuffer->GetData();
}

int64_t KXDllBuffer::GetBufferBytes() const
{
    return m_pBuffer->GetSize();
}
