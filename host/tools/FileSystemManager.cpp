/*
 * Answers questions about paths with a new stat call each time, which follows links, so a link to
 * a folder counts as a folder.
 */
#include "host/tools/FileSystemManager.h"

#include "core/text/KXString.h"
#include "host/tools/Folders.h"

#include <cerrno>
#include <sys/stat.h>

bool FileSystemManager::FileExists(const wchar_t* path, int)
{
    struct stat status = {};
    return stat(KXSystemPath(path), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool FileSystemManager::DirectoryExists(const wchar_t* path, int)
{
    std::string folder = KXString(path).ToFileSystemName();
    const size_t nameStart = folder.rfind('/') + 1;
    if (folder.find('*', nameStart) != std::string::npos)
        folder = folder.substr(0, nameStart) + '.';
    return GetIsFolder(folder);
}

bool FileSystemManager::CheckPath(const wchar_t* path, int)
{
    // A file in the way gives ENOTDIR, wherever in the path it stands.
    struct stat status = {};
    return path && *path && (stat((KXString(path).ToFileSystemName() + '/').c_str(), &status) == 0 || errno == ENOENT);
}
