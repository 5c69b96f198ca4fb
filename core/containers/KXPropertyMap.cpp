#include "core/containers/KXPropertyMap.h"

KXPropertyMap::KXPropertyMap() = default;

KXPropertyMap::KXPropertyMap(const KXPropertyMap& other)
{
    KXPropertyMap::CopyProperties(other);
}

KXPropertyMap& KXPropertyMap::operator=(const KXPropertyMap& other)
{
    CopyProperties(other);
    return *this;
}

KXPropertyMap::~KXPropertyMap() = default;

const KXString* KXPropertyMap::FindValue(const wchar_t* name) const
{
    return m_pMap ? m_pMap->Find(name) : nullptr;
}

bool KXPropertyMap::GetHasProperty(const wchar_t* name) const
{
    return FindValue(name) != nullptr;
}

KXString KXPropertyMap::GetProperty(const wchar_t* name, const wchar_t* defaultValue) const
{
    const KXString* value = FindValue(name);
    return value ? *value : KXString(defaultValue);
}

int KXPropertyMap::GetPropertyInt(const wchar_t* name, int defaultValue) const
{
    return GetProperty(name, KXIntString(defaultValue)).GetInt();
}

int64_t KXPropertyMap::GetPropertyInt64(const wchar_t* name, int64_t defaultValue) const
{
    return GetProperty(name, KXIntString(defaultValue)).GetInt64();
}

int64_t KXPropertyMap::GetPropertyIntN(const wchar_t* name, int64_t defaultValue) const
{
    return GetPropertyInt64(name, defaultValue);
}

double KXPropertyMap::GetPropertyDouble(const wchar_t* name, double defaultValue) const
{
    return GetProperty(name, KXFormatString(L"%f", defaultValue)).GetDouble();
}

void* KXPropertyMap::GetPropertyPointer(const wchar_t* name, void* defaultValue) const
{
    return GetProperty(name, KXFormatString(L"%p", defaultValue)).GetPointer();
}

void KXPropertyMap::SetProperty(const wchar_t* name, const KXString& value, bool removeIfEmpty)
{
    if (removeIfEmpty && value.IsEmpty())
        return RemoveProperty(name);
    if (!m_pMap)
        m_pMap = std::make_unique<Map>();
    m_pMap->SetAt(name, value);
}

void KXPropertyMap::SetPropertyInt(const wchar_t* name, int value)
{
    SetProperty(name, KXIntString(value));
}

void KXPropertyMap::SetPropertyInt64(const wchar_t* name, int64_t value)
{
    SetProperty(name, KXIntString(value));
}

void KXPropertyMap::SetPropertyIntN(const wchar_t* name, int64_t value)
{
    SetPropertyInt64(name, value);
}

void KXPropertyMap::SetPropertyPointer(const wchar_t* name, const void* value)
{
    SetProperty(name, KXFormatString(L"%p", value));
}

void KXPropertyMap::SetPropertyDouble(const wchar_t* name, double value)
{
    SetProperty(name, KXFormatString(L"%f", value));
}

void KXPropertyMap::DeleteProperties()
{
    m_pMap.reset();
}

void KXPropertyMap::RemoveProperty(const wchar_t* name)
{
    if (m_pMap && m_pMap->RemoveKey(name) && m_pMap->IsEmpty())
        m_pMap.reset();
}

bool KXPropertyMap::CopyProperties(const KXPropertyMap& other)
{
    if (this == &other)
        return true;
    m_pMap.reset();
    for (const auto& [name, value] : other)
        KXPropertyMap::SetProperty(name, value);
    return true;
}

bool KXPropertyMap::CompareProperties(const KXPropertyMap& other) const
{
    if (this == &other)
        return true;
    if (GetCount() != other.GetCount())
        return false;
    // Looked up as the getter gives it, so that a name the other lacks reads there as empty text.
    for (const auto& [name, value] : *this)
    {
        if (other.KXPropertyMap::GetProperty(name) != value)
            return false;
    }
    return true;
}

KXString KXPropertyMap::DumpProperties(const KXString& prefix, const KXString& suffix) const
{
    KXString dump;
    for (const auto& [name, value] : *this)
        dump.AppendFormat(L"%s%s: %s%s", prefix, name, value, suffix);
    return dump;
}

bool KXPropertyMap::GetNextAssoc(KXPOSITION& position, KXString& name, KXString& value) const
{
    return m_pMap && m_pMap->GetNextAssoc(position, name, value);
}
