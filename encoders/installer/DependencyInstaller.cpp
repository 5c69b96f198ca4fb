/*
 * Finds the recorded copy of a dependency, or downloads, checks and unpacks its package.
 * GetInstalledFilename is the way in: it takes the lock that processes share, looks up the record
 * and, if nothing is there, runs Install and then RecordInstallation. Install fetches the package
 * first and touches the old folder only once that package has passed its check. Later calls go by
 * the record, so it is written last.
 */
#include "encoders/installer/DependencyInstaller.h"

#include "core/app/CLogHelper.h"
#include "core/app/COptionsHelper.h"
#include "core/app/HostHelpers.h"
#include "core/files/KXFileSystem.h"
#include "core/services/Services.h"
#include "encoders/installer/DependencyDownloadThread.h"

#include <cerrno>
#include <cstring>
#include <sha2.h>
#include <sys/stat.h>

namespace
{

// Programs exclude each other only while they use the same name; after a change here, one that
// still has the old name could install at the same time.
constexpr const wchar_t* kLockName = L"Orvane DS Filter Downloading Lock";
constexpr int kLockMilliseconds = 120'000;
constexpr int kLockFlag = 1;

constexpr std::wstring_view kDigestMarker = L"#sha256=";
constexpr mode_t kProgramMode = 0755;

// What the user reads after "installing it failed: ". Nothing here names the address, which may hold a password.
void Tell(KXString* failure, const KXString& reason)
{
    if (failure)
        *failure = reason;
}

bool GetIsHttps(const KXString& address)
{
    return address.Left(static_cast<int>(std::size("https://") - 1)).IsEqualNoCase(L"https://");
}

COptionsHelper OpenRecord(DependencyInstaller::DEPENDENCIES id)
{
    // Ids that share a name share this key: LAV_SPLITTER, LAV_AUDIO and LAV_VIDEO all open
    // Dependencies\lav.
    return COptionsHelper(L"Dependencies\\" + DependencyInstaller::GetName(id));
}

KXString GetRecordName(DependencyInstaller::DEPENDENCIES id)
{
    // The version is part of the value name. Raising MAC_MP3_ENCODER from 3 to 4 makes the lookup
    // ask for mac_mp3_encoder_v4, which is not recorded yet, and so leads to a new install.
    return DependencyInstaller::GetVersionedName(id, DependencyInstaller::GetCurrentVersion(id));
}

// Empty when there is no record, or its file is gone.
KXString GetRecordedFilename(DependencyInstaller::DEPENDENCIES id)
{
    const KXString folder = OpenRecord(id).Get(GetRecordName(id), KXString());
    const KXString path = folder + DependencyInstaller::GetFileName(id);
    return !folder.IsEmpty() && KXFileSystem::FileExistsLowLevel(path) ? path : KXString();
}

bool GetHasDigest(const KXFilename& file, const KXString& digest)
{
    // The length includes the terminating null. SHA256File returns null when it cannot read the
    // file, so an unreadable package fails the check.
    char actual[SHA256_DIGEST_STRING_LENGTH];
    return SHA256File(file.GetSystemPath(), actual) && digest.IsEqualNoCase(KXString(std::string_view(actual)));
}

// The package is going to be run, so either its digest or the way it comes must vouch for it.
bool DownloadPackage(const CLogHelper& log, const KXString& address, KXFilename package, const KXString& waitText,
                     KXString* failure)
{
    // What follows the last marker is the digest: "x.zip#sha256=ab12" downloads "x.zip" and
    // compares its digest with "ab12".
    const int marker = address.ReverseFind(kDigestMarker.data());
    if (address.IsEmpty())
        return false;
    if (marker < 0 && KXFilename(address).GetIsRemote() && !GetIsHttps(address))
    {
        Tell(failure, L"an address that is not HTTPS or a local folder needs a \"#sha256=\" digest");
        return false;
    }

    DependencyDownloadThread download;
    // A digest settles the content however it travels, so HTTPS is demanded, redirects included,
    // only when there is none.
    download.SetHttpsOnly(marker < 0);
    if (!download.Download(marker < 0 ? address : address.Left(marker), package, nullptr, waitText))
    {
        Tell(failure, download.GetCancel() ? L"the download was cancelled" : L"the package could not be downloaded");
        return false;
    }

    if (marker < 0 || GetHasDigest(package, address.Mid(marker + static_cast<int>(kDigestMarker.size()))))
        return true;
    log.Log("The package does not have the expected SHA-256 digest");
    Tell(failure, L"the package does not have the SHA-256 digest that its address gives");
    return false;
}

bool MakeExecutable(const KXString& path)
{
    return KXFileSystem::FileExistsLowLevel(path) && chmod(KXSystemPath(path), kProgramMode) == 0;
}

} // namespace

KXString DependencyInstaller::GetInstalledFilename(DEPENDENCIES id, bool install, IKXGraphCallback*, KXString* failure)
{
    id = GetPlatformDependency(id);
    const CLogHelper log(LOG_CATEGORY_INSTALLER, "DependencyInstaller::GetInstalledFilename");
    Tell(failure, {});

    // What has no package is found on the search path, if it has a file at all.
    if (GetName(id).IsEmpty())
        return GetFileName(id);

    if (!install)
        return GetRecordedFilename(id);

    const KXGlobalSingleLock lock = Lock();
    if (!lock.m_bLocked && errno != ETIMEDOUT)
    {
        // Where nobody can make the lock, nobody can install either, so what is recorded stays as it is.
        const int error = errno;
        // The lookup may change errno, which is why the lock's error was saved first.
        if (KXString path = GetRecordedFilename(id); !path.IsEmpty())
            return path;
        Tell(failure, KXFormatString(L"its lock cannot be made: %s", KXString(std::string_view(std::strerror(error)))));
        return {};
    }
    if (!lock.m_bLocked)
    {
        log.Log("Timed out waiting for a named lock. Checking for dependency %d", id);
        Tell(failure,
             KXFormatString(L"another program kept the installation locked for %d seconds", kLockMilliseconds / 1000));
        return {};
    }

    // Another process may have finished the same install while this one waited for the lock.
    KXString path = GetRecordedFilename(id);
    if (!path.IsEmpty())
        return path;

    log.Log("Dependency '%s' (%d) is missing, installing", GetName(id), id);
    const KXString folder = GetInstallDirectory(id);
    KXFileSystem::MakeDirectoryTree(folder);
    if (Install(id, GetCurrentVersion(id), folder, path, failure))
        RecordInstallation(id, folder);
    else
        log.Log("Failed installing dependency %d", id);
    // Install sets path only on success, so after a failure this is still the empty text from the
    // lookup.
    return path;
}

KXGlobalSingleLock DependencyInstaller::Lock()
{
    return {kLockName, kLockMilliseconds, kLockFlag};
}

bool DependencyInstaller::RecordInstallation(DEPENDENCIES id, const KXString& folder)
{
    COptionsHelper record = OpenRecord(id);
    // Drops the values of earlier versions, whose files the install has already replaced.
    record.DeleteAll();
    return record.Set(GetRecordName(id), folder) != 0;
}

bool DependencyInstaller::Install(DEPENDENCIES id, KXString version, KXString folder, KXString& path, KXString* failure)
{
    const CLogHelper log(LOG_CATEGORY_INSTALLER, "DependencyInstaller::Install", /*logStartAndFinish=*/true);
    const KXString name = GetName(id);
    if (name.IsEmpty())
        return false;

    const KXString type = GetDependencyPackageType(id);
    const KXString package = GetInstallBaseDirectory() + GetVersionedName(id, version) + type;
    const KXFormatString waitText(L"%s %s", TranslateString(L"Adding required components..."),
                                  GetPackageName(id, /*translated=*/true));
    // The old folder is still untouched here, so a failed download or digest check costs only the
    // package file.
    if (!DownloadPackage(log, GetProductInfoDependencyURL(name, version, type), KXFilename::FromLiteral(package),
                         waitText, failure))
    {
        log.Log("Downloading package failed");
        if (KXFileSystem::FileExistsLowLevel(package))
            KXFileSystem::DeleteFile(package);
        return false;
    }
    log.Log("Download of package %s finished", name);

    if (!DeleteOld(id, folder))
        log.Log("Deleting old files failed");
    // DeleteOld has spared settings.bin, but the package may bring its own. The copy made here is
    // put back over that one after unpacking.
    if (!RenamePreservedFiles(/*before=*/true, id, folder))
        log.Log("Moving preserved files failed");
    KXFileSystem::MakeDirectoryTree(folder);
    const bool unpacked = CArchiveHelper::UnpackFile(package, folder);
    if (!unpacked)
        log.Log("Unpacking files failed");
    if (!RenamePreservedFiles(/*before=*/false, id, folder))
        log.Log("Restoring preserved files failed");
    KXFileSystem::DeleteFile(package);
    log.Log("Unpacking finished");

    // What a refused package left must not pass for an installation, or be run by anyone.
    if (!unpacked)
    {
        DeleteOld(id, folder);
        Tell(failure, L"the package could not be unpacked, or has entries that would land outside its folder");
        return false;
    }
    // A package can unpack without error and still lack the expected file, so this tests for it as
    // well as setting its mode.
    if (!MakeExecutable(folder + GetFileName(id)))
    {
        DeleteOld(id, folder);
        Tell(failure, KXFormatString(L"the package holds no \"%s\"", GetFileName(id)));
        return false;
    }
    path = folder + GetFileName(id);
    return true;
}

bool DependencyInstaller::DeleteOld(DEPENDENCIES id, const KXString& folder)
{
    // An id without a package has no folder of its own, so nothing may be deleted for it.
    if (GetName(id).IsEmpty())
        return false;

    KXStringArray keptExtensions;
    // The settings.bin file has one of these extensions, which is why RenamePreservedFiles still
    // finds it after DeleteOld.
    if (id == MADVR)
        keptExtensions.InitFromList(L"3dlut|bin", L"|");
    return KXFileSystem::DeleteDirectoryTree(folder, &keptExtensions);
}

bool DependencyInstaller::RenamePreservedFiles(bool before, DEPENDENCIES id, const KXString& folder)
{
    if (id != MADVR)
        return true;

    const KXString settings = folder + L"settings.bin";
    const KXString saved = folder + L"settings_temp.bin";
    // Before unpacking, settings.bin is copied to settings_temp.bin; afterwards the copy goes back
    // and is deleted. The result is false when there is nothing to copy, as on a first install,
    // and Install merely logs that.
    const KXString& source = before ? settings : saved;
    if (!KXFileSystem::FileExistsLowLevel(source) ||
        !CopyFile(source, before ? saved : settings, /*failIfExists=*/false))
        return false;
    if (!before)
        KXFileSystem::DeleteFile(saved);
    return true;
}
