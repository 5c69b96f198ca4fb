#include "core/files/KXListFiles.h"

#include "core/files/KXFileFind.h"

// A folder on the way to the one being listed.
struct KXListFiles::Ancestor
{
    KXFileInfo info;
    const Ancestor* parent;
};

KXListFiles::KXListFiles(const KXString& folder, const KXString& extension, bool recursive) : m_bRecursive(recursive)
{
    AddExtension(extension);
    SetDirectory(folder, /*clearResults=*/true);
}

void KXListFiles::AddExtension(const KXString& extension)
{
    if (!extension.IsEmpty())
        m_aryExtensions.Add(extension);
    m_bListed = false;
}

void KXListFiles::SetDirectory(const KXString& folder, bool clearResults)
{
    Change(m_strDirectory, folder);
    m_strDirectory.FixDirectoryPath();
    if (clearResults)
    {
        m_aryResults.RemoveAll();
        m_nTotalSize = 0;
    }
}

int KXListFiles::GetFiles(KXStringArray* out)
{
    if (!std::exchange(m_bListed, true))
        FindHelper(m_strDirectory, nullptr);
    out->Append(m_aryResults);
    return out->GetCount();
}

void KXListFiles::FindHelper(const KXString& folder, const Ancestor* parent)
{
    // A link can lead back to a folder that is being listed.
    const Ancestor self{KXFileInfo(KXFilename::FromLiteral(folder + L'.')), parent};
    for (const Ancestor* above = parent; above; above = above->parent)
    {
        if (above->info.GetIsSameFile(self.info))
            return;
    }
    FindUsingTemplate(folder + L'*', self);
}

void KXListFiles::FindUsingTemplate(const KXString& pattern, const Ancestor& folder)
{
    KXFileFind search(pattern);
    for (KXFileInfo entry; !(m_pCancel && *m_pCancel) && search.Next(entry);)
    {
        if (entry.GetStatus().st_mode & m_nExcludedModeBits)
            continue;
        // An entry that the system cannot tell about is a file of unknown size.
        if (!entry.GetIsValid() || !entry.GetIsDirectory())
        {
            AddFile(entry.GetIsValid() ? entry.GetFilePath() : search.GetPath(), entry.GetFileSize());
            continue;
        }

        const KXString name = entry.GetFileName();
        if (m_bSkipDotDirectories && name.GetLength() > 1 && name.BeginsWith(L'.'))
            continue;
        const KXString& path = entry.GetFullName().GetFilename();
        if (m_bListDirectories)
            m_aryResults.Add(path);
        if (m_bRecursive)
            FindHelper(path, &folder);
    }
}

void KXListFiles::AddFile(const KXString& path, long long size)
{
    const KXString extension = path.SpanExcludingReverse(L"/").SpanExcludingReverse(L".");
    const bool wanted =
        m_aryExtensions.GetCount() == 0 || m_aryExtensions.ContainsString(extension, /*caseSensitive=*/false);
    if (!m_bListFiles || !wanted)
        return;
    m_aryResults.Add(path);
    m_nTotalSize += size;
}
