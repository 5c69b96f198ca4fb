/*
 * Gives the program's modules one shared set of services through a single exported object.
 * Initialize and Uninitialize count the users: the first one builds the services and the last one
 * destroys them. In between, the getters hand out pointers into that set without taking the lock,
 * so a module may use them only between its own two calls. Options keys, ZLib and archive objects
 * are made anew for each request and are not tracked here.
 */
#include "core/services/CKXSharedToolsHelper.h"
#include "core/services/IKXTools.h"
#include "core/services/IKXTranslator.h"
#include "core/threads/KXLock.h"
#include "host/tools/Archive.h"
#include "host/tools/DateTimeHelper.h"
#include "host/tools/FileSystemManager.h"
#include "host/tools/GlobalLockManager.h"
#include "host/tools/LogManager.h"
#include "host/tools/MainThreadMessageManager.h"
#include "host/tools/MessageBoxHelper.h"
#include "host/tools/OptionsKey.h"
#include "host/tools/ProductInfo.h"
#include "host/tools/SettingsStore.h"
#include "host/tools/StringHelper.h"
#include "host/tools/ZLib.h"
#include "host/tools/skin/KXSkinning.h"
#include "host/tools/ui/UIService.h"

#include <utility>

namespace
{

// The product speaks English only.
class Translator final : public IKXTranslator
{
public:
    // The string is left as it came, so the source text is what gets shown.
    void Translate(IKXDllString*) override {}
    void TranslateOnDraw(IKXDllString*, NSWindow*) override {}
};

// None of these touches a file or the display before it is used.
struct Services
{
    // Members are destroyed from last to first, so the log is still there while the other services
    // go.
    LogManager log;
    SettingsStore settings;
    ProductInfo productInfo;
    StringHelper strings;
    GlobalLockManager locks;
    Translator translator;
    MainThreadMessageManager messages;
    DateTimeHelper dateTime;
    FileSystemManager fileSystem;
    KXSkinning skinning;
    KXSmallIconHelper smallIcons;
    UIService ui;
    MessageBoxHelper messageBoxes;
    std::vector<NSWindow*> nativeWindows;
};

// The services live from the first module's Initialize to the last one's Uninitialize. This object itself has no
// destructor, because a module may leave during exit, after this library's static objects are gone.
class KXTools final : public IKXTools
{
public:
    void Initialize(bool, HINSTANCE) override
    {
        // Held through the whole method, so a second module cannot return before the first has
        // finished building the services.
        const KXSingleLock lock(&m_Lock);
        // With two modules the count goes 0 to 1, which builds, and 1 to 2, which returns here. On
        // the way out 2 to 1 returns early and 1 to 0 destroys.
        if (m_nUsers++ > 0)
            return;
        m_pServices = new Services;
        // Comes after the services exist, as the getters follow the pointer without a check.
        g_KXSharedToolsHelper.SetOwnTools(this);
    }

    void Uninitialize(bool, HINSTANCE) override
    {
        const KXSingleLock lock(&m_Lock);
        // A call without a matching Initialize finds 0 and leaves the count alone, so it cannot go
        // negative.
        if (m_nUsers == 0 || --m_nUsers > 0)
            return;
        // Withdrawn before the services go, so the helper no longer leads to an object whose
        // getters have nothing to return.
        g_KXSharedToolsHelper.SetOwnTools(nullptr);
        delete std::exchange(m_pServices, nullptr);

        // Only now, as the services may have held objects of these libraries.
        g_KXSharedToolsHelper.UnloadKXSharedLibs(/*shutdown=*/false);
    }

    // Nothing is kept for a single module, and settings hold no path tokens.
    void OnModuleExit(HINSTANCE) override {}
    void OnProductInfoLoaded(int) override {}
    void UpdateOptionsHelperTokenReplacer() override {}

    // The getters from here to GetUI ignore their flag. Each returns the address of a member, so
    // the pointer stays the same until the services are destroyed.
    IStringHelper* GetStringHelper(bool) override { return &m_pServices->strings; }
    IGlobalLockManager* GetGlobalLockManager(bool) override { return &m_pServices->locks; }
    IKXTranslator* GetTranslator(bool) override { return &m_pServices->translator; }
    IKXSkinning* GetSkinning(bool) override { return &m_pServices->skinning; }
    IKXProductInfo* GetProductInfo(bool) override { return &m_pServices->productInfo; }
    ILogManager* GetLogManager(bool) override { return &m_pServices->log; }
    IKXMessageBoxHelper* GetMessageBoxHelper(bool) override { return &m_pServices->messageBoxes; }
    IKXSmallIconHelper* GetSmallIconHelper(bool) override { return &m_pServices->smallIcons; }
    IMainThreadMessageManager* GetMainThreadMessageManager(bool) override { return &m_pServices->messages; }
    IKXDateTimeHelper* GetDateTimeHelper(bool) override { return &m_pServices->dateTime; }
    IKXFileSystemManager* GetFileSystemManager(bool) override { return &m_pServices->fileSystem; }
    IKXUI* GetUI(bool) override { return &m_pServices->ui; }

    IOptionsHelper* CreateOptionsHelper(const wchar_t* keyPath, bool allUsers) override
    {
        SettingsStore& store = m_pServices->settings;
        // Null when the store does not open, so callers have to check. The key works on the shared
        // store, which must outlive it.
        return store.Open() ? new OptionsKey(store, keyPath, allUsers) : nullptr;
    }

    IKXZLib* CreateZLib() override { return new ZLib; }
    IKXArchive* CreateLibArchive() override { return new Archive; }

    // This is the list itself, not a copy, so changes made by the caller are seen by all users.
    std::vector<NSWindow*>& GetNativeWindows() override { return m_pServices->nativeWindows; }
    void AddNativeWindow(NSWindow* window) override { m_pServices->nativeWindows.push_back(window); }

    KXXString GetSettingsProblem() override { return KXXString(KXString(m_pServices->settings.GetProblem())); }

private:
    // Guards the count and the building and destroying of the services, not the use of them.
    KXLock m_Lock;
    int m_nUsers = 0;
    Services* m_pServices = nullptr;
};

// constinit has the compiler refuse a constructor that must run at load time, so the object is
// ready even for modules whose own static objects ask for it early.
constinit KXTools g_Tools;

} // namespace

KX_EXPORT IKXTools* GetKXToolsDLL(int version)
{
    // Only an exact match will do, as a module built for another version of the interface could
    // call the wrong virtual functions.
    return version == IKXTools::kVersion ? &g_Tools : nullptr;
}
