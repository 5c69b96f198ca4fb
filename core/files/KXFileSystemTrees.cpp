/*
 * Makes and deletes whole folder trees. Making goes from the top down and is judged by whether the
 * folder is there at the end, not by the single steps; MakeDirectoryTree asks the host's manager,
 * while MakeFolders needs only the system. Deleting first passes the guard for protected folders,
 * then resolves the path to one real entry and works on that, so links on the way are followed but
 * a link itself is only removed. Subfolders of the top folder go through the same guard again.
 */
#include "core/app/CLogHelper.h"
#include "core/app/KXProcess.h"
#include "core/files/KXFile.h"
#include "core/files/KXFileSystem.h"
#include "core/services/IKXFileSystemManager.h"
#include "core/services/Services.h"
#include "core/text/KXCharacterHelper.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{

// A folder that cannot be made shows in the caller's final test; one that another party made meanwhile is as good.
void CreateMissingFolders(IKXFileSystemManager& manager, const KXString& path)
{
    // The search starts at 1 to skip the root, and the path must end with "/" for its last folder
    // to be made: "/a/b/" gives "/a/", then "/a/b/".
    for (int end = path.Find(L'/', 1); end >= 0; end = path.Find(L'/', end + 1))
    {
        const KXString folder = path.Left(end + 1);
        if (!KXFileSystem::CreateDirectory(folder) && !manager.DirectoryExists(folder, 0))
            return;
    }
}

KXString AsText(const fs::path& path)
{
    return KXString(KXCharacterHelper::DecodeFileSystemName(path.native()));
}

fs::path WithoutTrailingSeparator(const fs::path& path)
{
    // A path that ends with a separator has an empty filename: "/a/b/" becomes "/a/b".
    return path.has_filename() ? path : path.parent_path();
}

// The system stops reading at a NUL, so the guard must not see past one either.
fs::path MakeAbsolute(const KXString& path)
{
    std::error_code error;
    return fs::absolute(path.ToFileSystemName().c_str(), error);
}

// The entry that the path names, with every link on the way resolved but itself. Empty when the way is not there.
fs::path Resolve(const KXString& text, std::error_code& error)
{
    const fs::path path = WithoutTrailingSeparator(MakeAbsolute(text));
    // The root, "." and ".." are no names of an entry within a parent, so these are resolved
    // whole: "/a/b/.." gives "/a" when b is a plain folder.
    if (!path.has_filename() || path.filename() == "." || path.filename() == "..")
        return fs::canonical(path, error);
    // Only the parent has to exist; a missing last name is no error here and shows when the caller
    // looks at the entry.
    const fs::path parent = fs::canonical(path.parent_path(), error);
    return error ? fs::path() : parent / path.filename();
}

bool IsProtected(const fs::path& path)
{
    if (path.has_root_directory() && !path.has_relative_path())
        return true;
    const KXString name = AsText(WithoutTrailingSeparator(path).filename());
    // "Application Support" is protected anywhere, "Library" only where "Orvane" is nowhere in the
    // path: "/home/u/Library" is, "/home/u/Orvane/Library" is not.
    return name.IsEqualNoCase(L"Application Support") ||
           (name.IsEqualNoCase(L"Library") && AsText(path).FindNoCase(L"Orvane") < 0);
}

bool IsMissing(const std::error_code& error)
{
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// Goes on after a failure, so that as little as possible remains.
bool RemoveEntry(const fs::path& path)
{
    std::error_code error;
    // symlink_status does not follow a link, so a link to a folder is removed as a link and the
    // folder's content stays.
    if (fs::is_directory(fs::symlink_status(path, error)))
    {
        for (fs::directory_iterator entry(path, error), end; entry != end; entry.increment(error))
            RemoveEntry(entry->path());
    }
    // The results of the entries need no collecting: if one remains, the folder is not empty and
    // its own removal fails. This call also resets an error from the listing.
    fs::remove(path, error);
    return !error;
}

} // namespace

bool KXFileSystem::CreateDirectory(const wchar_t* path)
{
    return mkdir(KXSystemPath(path), ACCESSPERMS) == 0;
}

bool KXFileSystem::MakeFolders(const std::string& path, unsigned mode)
{
    const auto isFolder = [&] {
        struct stat status;
        return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    };
    if (isFolder())
        return true;
    int error = 0;
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1))
    {
        // Only the first refusal is kept. If "/a" fails with EACCES, "/a/b" then fails with
        // ENOENT, which would hide the cause.
        if (mkdir(path.substr(0, end).c_str(), mode) != 0 && errno != EEXIST && error == 0)
            error = errno;
        // Must come before the loop's step, as npos + 1 is 0 and the search would start again from
        // the front.
        if (end == std::string::npos)
            break;
    }
    if (isFolder())
        return true;
    // Set after the last stat, which changes errno itself. Without a recorded error the names were
    // all taken, the last one by something that is no folder.
    errno = error != 0 ? error : ENOTDIR;
    return false;
}

bool KXFileSystem::IsWritableDirectory(const KXString& folder)
{
    if (folder.IsEmpty())
        return false;
    // The thread's number keeps the probes of threads that test one folder at the same time apart.
    const KXString name = KXFormatString(L"%sDirectory Write Test (%d).tmp", folder, KXProcess::GetCurrentThread());
    KXFile probe(KXFilename::FromLiteral(name), KXFile::AccessReadWrite, KXFile::ShareReadWrite, KXFile::OpenAlways);
    if (!probe.Open())
        return false;
    DeleteFile(name);
    return true;
}

bool KXFileSystem::MakeDirectoryTree(KXString path, bool checkWritable)
{
    IKXFileSystemManager* manager = GetFileSystemManager();
    if (path.IsEmpty() || !manager)
        return false;
    path.FixDirectoryPath();
    // Comes after the separator is added, so that a bare "~" is expanded as "~/" too.
    ExpandHomeDirectory(path);
    if (!KXFilename::GetIsFilenameRooted(path))
        return !checkWritable;

    if (!manager->DirectoryExists(path, 0) && manager->CheckPath(path, 0))
        CreateMissingFolders(*manager, path);
    if (manager->DirectoryExists(path, 0) && (!checkWritable || IsWritableDirectory(path)))
        return true;
    CLogHelper(LOG_CATEGORY_CORE, "KXFileSystem::MakeDirectoryTree").Log("Failed! Path=%s", path);
    return false;
}

bool KXFileSystem::MakeDirectoryTreeForFile(const KXFilename& file)
{
    const KXString path = file.GetFilenameForUseWithOperatingSystem();
    return !KXFilename::GetIsFilenameRooted(path) || MakeDirectoryTree(path.Left(path.ReverseFind(L'/') + 1));
}

bool KXFileSystem::GetIsProtectedDirectory(const KXString& path)
{
    std::error_code error;
    // The first test sees the path as spelled, with ".." removed; the second sees where links on
    // the way lead. When resolving fails, its empty path matches nothing and the first test
    // decides alone.
    return IsProtected(MakeAbsolute(path).lexically_normal()) || IsProtected(Resolve(path, error));
}

bool KXFileSystem::DeleteDirectoryTree(KXString path, KXStringArray* keptExtensions,
                                       KXStringUniqueList<KXString, false>* keptNames)
{
    if (path.IsEmpty())
        return false;
    if (GetIsProtectedDirectory(path))
    {
        CLogHelper(LOG_CATEGORY_CORE, "KXFileSystem::DeleteDirectoryTree")
            .Log("REJECTING DELETE BECAUSE PATH=%s", path);
        return false;
    }

    std::error_code error;
    const fs::path top = Resolve(path, error);
    if (error)
        return IsMissing(error);
    if (!fs::is_directory(fs::symlink_status(top, error)))
        return IsMissing(error) || RemoveEntry(top);

    const auto isKept = [&](const KXString& name) {
        const KXString extension = name.SpanExcludingReverse(L".", /*wholeWhenNone=*/false);
        return (keptExtensions && keptExtensions->ContainsString(extension, /*caseSensitive=*/false)) ||
               (keptNames && keptNames->Contains(name));
    };
    bool keptAny = false;
    bool removedAll = true;
    for (fs::directory_iterator entry(top, error), end; entry != end; entry.increment(error))
    {
        const KXString name = AsText(entry->path().filename());
        if (name.BeginsWith(L'.'))
            continue;
        std::error_code ignored;
        if (fs::is_directory(entry->symlink_status(ignored)))
        {
            // Through the guard, which may keep it where files of this folder are kept.
            const KXString folder = AsText(entry->path() / "");
            // The lists are not passed on, so a subfolder loses even files with a kept extension.
            // &= does not short-circuit: the deletion runs even after an earlier failure.
            removedAll &= DeleteDirectoryTree(folder) || GetIsProtectedDirectory(folder);
        }
        else if (isKept(name))
        {
            keptAny = true;
        }
        else
        {
            removedAll &= RemoveEntry(entry->path());
        }
    }

    // After a listing that broke off, files to keep may not have been seen.
    return !error && (keptAny ? removedAll : RemoveEntry(top));
}
