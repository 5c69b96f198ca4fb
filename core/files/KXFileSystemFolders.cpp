/*
 * Finds the folders that the program works with and reads the space on a volume. The temporary
 * folder is the configured one if it can be used, else "Temp" within the data folder; that comes
 * from the product or, failing this, from the process's local data path. Folders are normalised or
 * cut just after a "/", so that a name can be appended directly.
 */
#include "core/app/COptionsHelper.h"
#include "core/app/CProcessInfo.h"
#include "core/files/KXFileSystem.h"
#include "core/services/IKXProductInfo.h"
#include "core/services/Services.h"
#include "core/text/KXCharacterHelper.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

constexpr const wchar_t* kCompanyFolder = L"Orvane";
constexpr const wchar_t* kTempLocationSetting = L"File Location - Temp Location";

KXString Cleaned(KXString folder)
{
    KXFileSystem::CleanDirectory(folder);
    return folder;
}

KXString GetConfiguredTempFolder(bool addCompanyFolder)
{
    COptionsHelper settings(L"Properties");
    KXString folder = settings.Get(kTempLocationSetting, KXString());
    // A path such as "D:\Temp" is passed over but stays in the settings; only a folder that cannot
    // be made is deleted from them below.
    if (folder.IsEmpty() || !KXFileSystem::GetIsValidPathOnPlatform(folder))
        return {};
    KXFileSystem::ExpandHomeDirectory(folder);
    if (addCompanyFolder)
        folder.AddDirectory(kCompanyFolder);
    if (KXFileSystem::MakeDirectoryTree(folder))
        return folder;
    settings.Delete(kTempLocationSetting);
    return {};
}

KXString GetDefaultTempFolder()
{
    KXString folder = KXFileSystem::GetDirectoryAppdataKX();
    folder.AddDirectory(L"Temp");
    // New folders are made with access for everyone, less the umask, so this one is narrowed to
    // its owner afterwards, on each call and also when it was there before.
    if (KXFileSystem::MakeDirectoryTree(folder))
        chmod(KXSystemPath(folder), S_IRWXU);
    return folder;
}

KXString GetHomeFolder()
{
    const char* home = std::getenv("HOME");
    return Cleaned(KXString(KXCharacterHelper::DecodeFileSystemName(home ? home : "")));
}

} // namespace

void KXFileSystem::CleanDirectory(KXString& path)
{
    path.FixDirectoryPath();
}

void KXFileSystem::ExpandHomeDirectory(KXString& path)
{
    // The home folder ends with "/", so with HOME=/home/u "~/Music" becomes "/home/u/Music".
    // Without HOME the path keeps its "~/".
    if (path.BeginsWith(L"~/") && !GetHomeFolder().IsEmpty())
        path = GetHomeFolder() + path.Mid(2);
}

KXString KXFileSystem::GetFilenameInstance(HINSTANCE)
{
    Dl_info module;
    KXString path;
    // Cleaned is local to this source, so its address lies in the very module that this code is
    // linked into; an exported function could resolve to a copy in another module.
    if (dladdr(reinterpret_cast<const void*>(&Cleaned), &module))
        path = KXString(KXCharacterHelper::DecodeFileSystemName(module.dli_fname));
    return path;
}

KXString KXFileSystem::GetDirectoryInstance()
{
    char bytes[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", bytes, sizeof bytes);
    // readlink adds no NUL and cuts a long path without an error, so a full buffer may hold only a
    // part and counts as a failure.
    if (length <= 0 || length == sizeof bytes)
        return {};
    KXString path(KXCharacterHelper::DecodeFileSystemName(std::string_view(bytes, length)));
    path.RemoveAfterReverse(L'/', /*including=*/false);
    return path;
}

KXString KXFileSystem::GetDirectoryInstall()
{
    return Cleaned(GetProcessInfo()->GetInstallPath());
}

KXString KXFileSystem::GetDirectoryAppdataLocal()
{
    return Cleaned(GetProcessInfo()->GetApplicationDataPath());
}

KXString KXFileSystem::GetDirectoryAppdataLocalRawOSCall()
{
    return GetHomeFolder() + L"Library/Application Support/";
}

KXString KXFileSystem::GetDirectoryAppdataKX(bool)
{
    KXString folder;
    if (IKXProductInfo* product = GetProductInfo(/*create=*/false))
        folder = product->GetApplicationDataFolder();
    // Reached without a product and also for one that names no folder.
    if (folder.IsEmpty())
    {
        folder = GetDirectoryAppdataLocal();
        folder.AddDirectory(kCompanyFolder);
        folder.AddDirectory(L"Generic");
    }
    return Cleaned(folder);
}

KXString KXFileSystem::GetDirectoryTempKX(bool useSetting, bool addCompanyFolder)
{
    const KXString configured = useSetting ? GetConfiguredTempFolder(addCompanyFolder) : KXString();
    return Cleaned(configured.IsEmpty() ? GetDefaultTempFolder() : configured);
}

bool KXFileSystem::GetIsValidPathOnPlatform(const KXString& path)
{
    return path.Mid(1, 2) != L":\\";
}

bool KXFileSystem::KXStatFS(const KXString& path, unsigned long long& total, unsigned long long& free,
                            unsigned long long& available, bool& readOnly)
{
    struct statvfs volume;
    const bool known = statvfs(KXSystemPath(path), &volume) == 0;
    // A failed call fills in nothing, so the zeroed structure is what makes the results 0 and
    // readOnly false.
    if (!known)
        volume = {};
    // The counts are in units of f_frsize, not f_bsize: 1000 blocks at 4096 are 4096000 bytes.
    total = volume.f_blocks * volume.f_frsize;
    free = volume.f_bfree * volume.f_frsize;
    available = volume.f_bavail * volume.f_frsize;
    readOnly = volume.f_flag & ST_RDONLY;
    return known;
}

bool KXFileSystem::GetDriveStatistics(KXString path, unsigned long long& available, unsigned long long& total,
                                      unsigned long long& free, bool& readOnly)
{
    // The two methods order their three numbers differently, and as all have one type the compiler
    // would not notice a swap.
    return KXStatFS(path, total, free, available, readOnly);
}

bool KXFileSystem::GetDriveFreeSpace(KXString path, unsigned long long& free)
{
    unsigned long long available = 0;
    unsigned long long total = 0;
    bool readOnly = false;
    return GetDriveStatistics(path, available, total, free, readOnly);
}
