/*
 * Registers and unregisters the encoders of the plug-in library under the install directory, and
 * opens them for use. An export of the library does the writing, and the stored options are then
 * read back to decide whether it worked. The two free functions and the InstalledEncoders
 * constructor each hold the registration lock throughout. The constructor registers only what is
 * incomplete and then builds the list from which Open takes its encoders.
 */
#include "host/app/Plugins.h"

#include "core/files/KXFileSystem.h"
#include "core/services/IKXTools.h"
#include "core/threads/KXGlobalSingleLock.h"
#include "encoders/loader/CPluginOptionsHelper.h"
#include "host/app/Failure.h"

#include <algorithm>

namespace
{

// A registration is rewritten value by value, so another process must not read it meanwhile.
struct RegistrationLock : KXGlobalSingleLock
{
    static constexpr int kWaitMilliseconds = 60'000;

    RegistrationLock() : KXGlobalSingleLock(L"Orvane Plug-in Registration Lock", kWaitMilliseconds, 0) {}
};

KXString GetPluginPath()
{
    return KXFileSystem::GetDirectoryInstall() + L"Plugins/libKXEncoder.dylib";
}

// The path has to match this installation, so a registration made by a copy in another directory
// counts as none.
bool GetIsRegistered(const EncoderName& encoder)
{
    const auto registration = CEncoderPlugin(encoder.displayName).GetOptionsAllUsers();
    return registration && registration->Get(EncoderRegistration::kPath, KXString()) == GetPluginPath() &&
           !registration->Get(EncoderRegistration::kDescription, KXString()).IsEmpty();
}

// The export's result is dropped: callers learn the outcome from the settings store.
void CallExport(const char* name)
{
    const KXLoadLibrary library(GetPluginPath());
    auto* function = library.GetFunction<int()>(name);
    if (!function)
        throw Failure("cannot load the plug-in " + GetPluginPath().ToUTF8());
    function();
}

void EnsureRegistered(std::span<const EncoderName> wanted, bool always,
                      InstalledEncoders::EUnstored unstored = InstalledEncoders::EUnstored::kRefused)
{
    // Reads the store afresh on each call, so the same test serves before and after the export has
    // run.
    const auto complete = [&] { return std::all_of(wanted.begin(), wanted.end(), GetIsRegistered); };
    if (!always && complete())
        return;
    CallExport("DllRegisterServer");
    // This has to come before the check for settings problems, which would throw for a failed
    // store even though the encoders read back as registered.
    if (unstored == InstalledEncoders::EUnstored::kServesThisRun && complete())
        return;
    ThrowIfSettingsFailed("cannot register the plug-in");
    if (!complete())
        throw Failure("cannot register the plug-in: the settings in $XDG_CONFIG_HOME/orvane (~/.config/orvane) "
                      "cannot be written");
}

} // namespace

void RegisterPlugin()
{
    const RegistrationLock lock;
    EnsureRegistered(GetEncoderNames(), /*always=*/true);
}

void UnregisterPlugin()
{
    const RegistrationLock lock;
    CallExport("DllUnregisterServer");
    ThrowIfSettingsFailed("cannot unregister the plug-in");
    // One encoder that still reads back as registered is enough to fail.
    if (std::any_of(GetEncoderNames().begin(), GetEncoderNames().end(), GetIsRegistered))
        throw Failure("cannot unregister the plug-in: the settings cannot be written");
}

void ThrowIfSettingsFailed(const std::string& doing)
{
    // No tools object means no problem to report, and the function returns quietly.
    IKXTools* tools = GetKXTools(/*load=*/false);
    if (const KXString problem = tools ? KXString(tools->GetSettingsProblem()) : KXString(); !problem.IsEmpty())
        throw Failure(doing + ": " + problem.ToUTF8());
}

InstalledEncoders::InstalledEncoders(std::span<const EncoderName> wanted, EUnstored unstored)
{
    const RegistrationLock lock;
    EnsureRegistered(wanted, /*always=*/false, unstored);
    // Still under the lock and after the registration, so the list is not built while another
    // process that takes the lock rewrites the values.
    m_pList = std::make_unique<CEncoderPlugins>(KXString(), CONVERT_MODE_ENCODE, KXString());
}

CEncoderPlugin& InstalledEncoders::Open(const EncoderName& encoder, IKXEncoderCallback* callback)
{
    CEncoderPlugin* plugin = m_pList->GetEncoder(encoder.displayName);
    if (!plugin || !plugin->Open(callback, /*force=*/true))
        throw Failure(std::string("cannot load the ") + encoder.name + " encoder from " + GetPluginPath().ToUTF8());
    return *plugin;
}
