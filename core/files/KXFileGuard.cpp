#include "core/files/KXFileGuard.h"

KXFileIdentity::KXFileIdentity(const KXString& path)
{
    m_bValid = stat(KXSystemPath(path), &m_Status) == 0;
}

bool KXFileIdentity::GetIsSameFile(const KXFileIdentity& other) const
{
    return m_bValid && other.m_bValid && m_Status.st_dev == other.m_Status.st_dev &&
           m_Status.st_ino == other.m_Status.st_ino;
}

bool KXFileIdentity::operator==(const KXFileIdentity& other) const
{
    return GetIsSameFile(other) && m_Status.st_size == other.m_Status.st_size &&
           m_Status.st_mtim.tv_sec == other.m_Status.st_mtim.tv_sec &&
           m_Status.st_mtim.tv_nsec == other.m_Status.st_mtim.tv_nsec;
}
