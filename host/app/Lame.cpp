/*
 * Makes sure the MP3 encoder has its program before a run begins. A copy on PATH is recorded
 * first, unless one is already known, and only then is the encoder asked to verify, so that it can
 * find the recorded folder. If that still fails, the encoder's last error goes into the failure
 * shown to the user.
 */
#include "host/app/Lame.h"

#include "core/text/KXCharacterHelper.h"
#include "core/threads/KXGlobalSingleLock.h"
#include "encoders/installer/DependencyInstaller.h"
#include "encoders/loader/CEncoderPlugin.h"
#include "host/app/Failure.h"
#include "host/app/Plugins.h"

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace
{

constexpr auto kLame = DependencyInstaller::MP3_ENCODER;

// Relative entries are passed over: they would mean another folder in the next run.
KXString FindFolderOnPath(const KXString& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
    {
        const auto file = std::filesystem::path(folder) / program.ToFileSystemName();
        std::error_code ignored;
        // An empty PATH entry gives just the bare file name, which is relative and so skipped. The
        // error code keeps an unreadable folder from throwing and ending the search.
        if (file.is_absolute() && std::filesystem::is_regular_file(file, ignored) && access(file.c_str(), X_OK) == 0)
            return KXString(KXCharacterHelper::DecodeFileSystemName((file.parent_path() / "").string()));
    }
    return {};
}

void RecordLameOnPath()
{
    // Held from the check to the recording, so that no other holder of the lock can record a
    // program in between.
    const KXGlobalSingleLock lock = DependencyInstaller::Lock();
    if (!DependencyInstaller::GetInstalledFilename(kLame, /*install=*/false).IsEmpty())
        return;
    if (const KXString folder = FindFolderOnPath(DependencyInstaller::GetFileName(kLame)); !folder.IsEmpty())
        DependencyInstaller::RecordInstallation(kLame, folder);
}

} // namespace

void ProvideLame(CEncoderPlugin& mp3Encoder)
{
    RecordLameOnPath();
    const bool found = mp3Encoder.GetEncoder()->Verify();
    // Comes before the result is looked at, so a setting that could not be stored is reported even
    // when the program was found.
    ThrowIfSettingsFailed("cannot record where the program \"lame\" is");
    if (found)
        return;
    const KXString reason = mp3Encoder.GetInfo(EncoderInfo::kLastError);
    throw Failure("MP3 needs the program \"lame\", which is not on PATH" +
                  (reason.IsEmpty() ? "" : ", and installing it failed: " + reason.ToUTF8()) +
                  "; on Debian, install the package lame");
}
