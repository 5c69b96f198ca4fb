#pragma once

#include "core/app/Platform.h"
#include "core/containers/KXStringArray.h"
#include "core/files/KXFilename.h"

#include <string>
#include <string_view>

class KXFileSaveLock;

// Paths are taken literally here, except by FileExists and FileSize, which read theirs as a KXFilename.
// Folders come back empty or with exactly one trailing "/".
class KXFileSystem
{
public:
    KXFileSystem() = delete;

    static void CleanDirectory(KXString& path);

    // Replaces a leading "~/".
    static void ExpandHomeDirectory(KXString& path);

    // The file of the module that holds this copy of the core; the instance is not read.
    static KXString GetFilenameInstance(HINSTANCE instance = {});

    // The folder of the process's executable.
    static KXString GetDirectoryInstance();
    static KXString GetDirectoryInstall();
    static KXString GetDirectoryAppdataLocal();
    static KXString GetDirectoryAppdataLocalRawOSCall();
    static KXString GetDirectoryAppdataKX(bool = false);

    // Made when missing. A configured folder that cannot be made is removed from the settings.
    static KXString GetDirectoryTempKX(bool useSetting = true, bool addCompanyFolder = true);

    static bool GetIsValidPathOnPlatform(const KXString& path);

    // In bytes; `free` includes what only the superuser may take. All are 0 on failure.
    static bool KXStatFS(const KXString& path, unsigned long long& total, unsigned long long& free,
                         unsigned long long& available, bool& readOnly);
    static bool GetDriveStatistics(KXString path, unsigned long long& available, unsigned long long& total,
                                   unsigned long long& free, bool& readOnly);
    static bool GetDriveFreeSpace(KXString path, unsigned long long& free);

    // A folder is not a file.
    static bool FileExists(const wchar_t* path, bool useHost = true);
    static bool FileExistsLowLevel(const wchar_t* path);
    static long long FileSize(const wchar_t* path, bool allowURL = false);
    static bool DeleteFile(const KXString& path);

    // False when it exists already.
    static bool CreateDirectory(const wchar_t* path);

    // Makes the folder and those above it that are missing, with the mode, without the host. A failure leaves in errno
    // why the first folder that could not be made was refused, not that those below it have no parent.
    static bool MakeFolders(const std::string& path, unsigned mode);

    // `folder` ends with "/".
    static bool IsWritableDirectory(const KXString& folder);

    // Needs the host's file-system manager. Nothing is made for a relative path, which gives !checkWritable.
    static bool MakeDirectoryTree(KXString path, bool checkWritable = false);

    // MakeDirectoryTree for the folder in which the system will look for this file, where "\" separates nothing.
    static bool MakeDirectoryTreeForFile(const KXFilename& file);

    // Never follows a link. The lists protect files of the top folder, which then stays with its hidden entries.
    // False for a protected folder, and when anything remains that was to go: files kept as asked are no failure, and a
    // deletion that failed is not hidden.
    static bool DeleteDirectoryTree(KXString path, KXStringArray* keptExtensions = nullptr,
                                    KXStringUniqueList<KXString, false>* keptNames = nullptr);

    // The root and the system's library folders, however the path is spelled.
    static bool GetIsProtectedDirectory(const KXString& path);

    // How the name of a copy from another volume begins, where the target's folder holds no file without a name and the
    // copy has one while it is written.
    static constexpr std::string_view kReplacementCopyPrefix = ".orvane-replace-";

    // Puts the new file in the place of the existing one, whose content survives every failure, a power loss too, by
    // one rename: a new file on another volume is first copied beside it. The name never holds a part of either, and a
    // failure leaves its cause in errno. The new file takes its access from the old one through a descriptor on it: the
    // lock's, where a save gives its lock, and then the last step before the rename is a look at the target, which must
    // still be the locked file as it was read, or the replace fails with ESTALE.
    static bool SafeReplaceFile(const wchar_t* existingFile, const wchar_t* newFile, int minimumSize,
                                bool deleteNewOnFailure, bool keepTimeInfo, const KXFileSaveLock* lock = nullptr);

    // Gives the new file the owner, group, mode and extended attributes of the existing one, as far as the process may,
    // as SafeReplaceFile does, for a caller that renames it in place itself. The existing one may be open as a path
    // only. Leaves errno telling why not.
    static bool TakeOverAccess(int existing, int newFile);

    // The file that a name leads to through any links, which need not exist: the one SafeReplaceFile replaces, and in
    // whose folder a replacement is written so that it takes the name in one step. Empty for a loop, with errno telling
    // why.
    static KXString FollowLinks(KXString path);

    // Always false: this platform carries no times over.
    static bool SetNewFileTimeInfo(const KXString& existingFile, const KXString& newFile, bool, bool, bool);

    // Counts on, "Song (1).m4a", "Song (2).m4a", until no entry of any kind has the name.
    static void MakeUniqueFilename(KXString& name);

    // The file is not created. An empty folder means the temporary folder.
    static KXString GetTemporaryFilename(const KXString& prefix, const KXString& extension, bool addThreadId = true,
                                         bool makeUnique = true, KXString folder = {});

    // "1023 bytes", "1.5 KB", "100 MB".
    static KXString FileSizeToReadableFileSize(long long bytes);
};

void FormatStringForFileSize(KXString& out, double value, const wchar_t* unit);

// With everything in it, and without the guard of DeleteDirectoryTree.
bool RemoveDirectory(const wchar_t* path);
// With failIfExists the copy makes the target, and a name that is taken in any way, meanwhile too, stays as it was.
bool CopyFile(const wchar_t* source, const wchar_t* target, bool failIfExists);
bool MoveFile(const wchar_t* source, const wchar_t* target);
