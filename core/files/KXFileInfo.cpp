/*
 * Takes a status from the caller or from one stat call and answers questions of identity, name and
 * time from that stored copy. After a failure both status and name are cleared, so nothing of an
 * earlier file remains.
 */
#include "core/files/KXFileInfo.h"

bool KXFileInfo::Set(const KXFilename& name, const struct stat* status)
{
    if (status)
        m_Status = *status;
    m_bValid = status || stat(name.GetSystemPath(), &m_Status) == 0;
    if (!m_bValid)
        m_Status = {};

    m_Filename = m_bValid ? name : KXFilename();
    if (GetIsDirectory())
    {
        KXString folder = m_Filename.GetFilename();
        folder.FixDirectoryPath();
        m_Filename.SetFilename(folder, /*clearProperties=*/false);
    }
    m_Filename.SetLowerCaseExtension(false);
    return m_bValid;
}

bool KXFileInfo::GetIsSameFile(const KXFileInfo& other) const
{
    // Two invalid infos both hold device 0 and inode 0 and would count as one file without the
    // flags.
    return m_bValid && other.m_bValid && s_GetIsSameFile(m_Status, other.m_Status);
}

bool KXFileInfo::s_GetIsSameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Not through the analysis of the name: on disk a backslash is a character like any other.
KXString KXFileInfo::GetFileName() const
{
    return m_Filename.GetFilenameForUseWithOperatingSystem().TrimRight(L"/").SpanExcludingReverse(L"/");
}

KXString KXFileInfo::GetFilePath() const
{
    KXString path = m_Filename.GetFilename();
    return GetIsDirectory() ? path.TrimRight(L"/") : path;
}

KXDateTime KXFileInfo::GetLastWriteTime(const KXFilename& name)
{
    KXDateTime date;
    // A file that stat could not read has a zeroed time, which becomes the null date here.
    date.SetToTime(KXFileInfo(name).m_Status.st_mtime, 0, /*toLocal=*/true, /*zeroIsNull=*/true);
    return date;
}
