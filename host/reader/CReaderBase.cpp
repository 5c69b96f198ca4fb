/*
 * Keeps a stream's options and information in two property maps, with the last failure filed as
 * information.
 */
#include "host/reader/CReaderBase.h"

#include "core/containers/KXStringArray.h"

#include <cerrno>

KXXString CReaderBase::GetInfo(const wchar_t* name)
{
    // Waits for a running operation, which may be writing to the map.
    const std::lock_guard lock(m_Mutex);
    return KXXString(m_Info.GetProperty(name, nullptr));
}

void CReaderBase::SetParameters(const wchar_t* parameters)
{
    KXStringArray entries;
    entries.InitFromList(parameters, L"|", /*trim=*/false, /*emptyGivesNothing=*/true);
    // Names and values alternate; a last name without a value is ignored, so "a|1|b" sets only a.
    for (int i = 0; i + 1 < entries.GetCount(); i += 2)
        SetOption(entries[i], entries[i + 1]);
}

void CReaderBase::SetOption(const wchar_t* name, const wchar_t* value)
{
    m_Options.SetProperty(name, value, /*removeIfEmpty=*/true);
}

void CReaderBase::SetInfo(const wchar_t* name, const char* utf8)
{
    m_Info.SetProperty(name, KXString(std::string_view(utf8)), /*removeIfEmpty=*/true);
}

bool CReaderBase::Fail(const char* reason)
{
    const int error = errno;
    SetInfo(kInfoError, reason);
    errno = error;
    return false;
}
