// A module as the plug-in is one: its own copy of the core, an application object, and nothing linked of the host.

#include "core/app/COptionsHelper.h"
#include "core/app/CProcessInfo.h"
#include "core/app/KXApp.h"
#include "core/services/IKXArchive.h"
#include "core/services/IKXPlayer.h"
#include "core/services/IKXReader.h"
#include "core/services/IKXZLib.h"
#include "core/services/Services.h"
#include "core/threads/KXThread.h"

namespace
{

// Constructed by the dynamic loader during the load, so it exists before an exported function can
// be called.
KXDllApp g_App;

} // namespace

// Needed before Attach when the loading program hasn't set up the process information.
KX_EXPORT void UseLibrariesIn(const char* folder)
{
    GetProcessInfo()->SetSharedLibraryPath(KXString(folder));
}

KX_EXPORT int Attach(HINSTANCE instance)
{
    return g_App.DllMain(instance, DLL_PROCESS_ATTACH, nullptr);
}

KX_EXPORT int Detach()
{
    return g_App.DllMain(0, DLL_PROCESS_DETACH, nullptr);
}

KX_EXPORT HINSTANCE GetInstance()
{
    return g_App.GetInstanceHandle();
}

// Appends the source text of each check that fails, so an empty string means that everything was
// reachable.
KX_EXPORT void GetMissingServices(std::string* missing)
{
#define REQUIRE(service) missing->append((service) ? "" : #service "; ")
    REQUIRE(GetProductInfo());
    REQUIRE(GetStringHelper());
    REQUIRE(GetGlobalLockManager());
    // With create set to false, this finds only a log manager that exists already.
    REQUIRE(GetLogManager(/*create=*/false));
    REQUIRE(GetKXMessageBoxHelper());
    REQUIRE(GetMainThreadMessageManager());
    REQUIRE(GetKXUI() && GetKXSkinning() && GetKXSmallIconHelper());
    REQUIRE(GetDateTimeHelper());
    REQUIRE(GetFileSystemManager());
    // Without a translation the text must come back as it is.
    REQUIRE(TranslateString(L"Cancel") == L"Cancel");
    // The host's test reads this option after unloading.
    REQUIRE(COptionsHelper(L"Module").Set(L"Loaded", 1));
    // The created objects belong to the caller, so each is deleted at the end of its statement.
    REQUIRE(std::unique_ptr<IKXZLib>(CreateZLib()));
    REQUIRE(std::unique_ptr<IKXArchive>(CreateLibArchive()));
    REQUIRE(std::unique_ptr<IKXReader>(CreateGenericReader(L"/dev/null")));
    REQUIRE(std::unique_ptr<IKXAudioPlayerFormatConverter>(CreateKXAudioPlayerFormatConverter()));
    REQUIRE(KXThread(/*start=*/true).PostToMainThread(1));
}
