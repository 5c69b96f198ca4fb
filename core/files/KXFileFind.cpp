#include "core/files/KXFileFind.h"

#include "core/services/IKXFileSystemManager.h"
#include "core/services/Services.h"
#include "core/text/KXCharacterHelper.h"

#include <glob.h>

void KXFileFind::Open(KXString pattern)
{
    m_bOpen = false;
    m_nNext = 0;
    m_aryMatches.RemoveAll();
    if (pattern.IsEmpty())
        return;

    KXString folder = pattern.Left(pattern.ReverseFind(L'/') + 1);
    KXString name = pattern.EndsWith(L'/') ? KXString(L"*") : pattern.Mid(folder.GetLength());
    IKXFileSystemManager* manager = GetFileSystemManager();
    if (manager && !manager->DirectoryExists((folder.IsEmpty() ? KXString(L"./") : folder) + L'*', 0))
        return;

    // The folder is one folder, whatever its name holds: a "*" there taken as a wildcard would list the entries of
    // every folder whose name it matches, and a walk of a tree that meets a folder named so would stray into its
    // neighbours.
    folder.Escape(L"[]?*");
    name.Escape(L"[]?");
    glob_t matches = {};
    const int result = glob(KXSystemPath(folder + name), GLOB_MARK, nullptr, &matches);
    m_bOpen = result == 0 || result == GLOB_NOMATCH;
    for (size_t i = 0; result == 0 && i < matches.gl_pathc; ++i)
        m_aryMatches.Add(KXString(KXCharacterHelper::DecodeFileSystemName(matches.gl_pathv[i])));
    globfree(&matches);
}

bool KXFileFind::Next(KXFileInfo& info)
{
    if (m_nNext >= m_aryMatches.GetCount())
        return false;
    info.Set(KXFilename::FromLiteral(m_aryMatches[m_nNext++]), nullptr);
    return true;
}
