/*
 * Loads shared libraries on demand, finds their entry functions by name and publishes the
 * interfaces they return. A load goes through LoadFromFolder and LoadKXSharedLib to Bind, which
 * decides by the library object what to look up. One recursive lock serialises loading and
 * unloading, while the getters read atomic pointers without it. Unloading reverses the order: the
 * pointer is withdrawn, the interface uninitialised, and then the library released.
 */
#include "core/services/CKXSharedToolsHelper.h"

#include "core/app/CProcessInfo.h"
#include "core/app/KXApp.h"
#include "core/services/IKXApps.h"
#include "core/services/IKXTools.h"
#include "core/threads/KXLock.h"

#include <iterator>

// Constant initialisation makes the helper usable from other static initialisers, whatever order
// they run in.
constinit CKXSharedToolsHelper g_KXSharedToolsHelper;

namespace
{

// What every library is told when it is initialised and uninitialised.
constexpr bool kLibraryFlag = false;

constinit KXLock g_SharedLibLock;

HINSTANCE GetOwnInstance()
{
    return KXApp::s_pApp ? KXApp::s_pApp->GetInstanceHandle() : 0;
}

bool GetIsAbsolute(const KXString& path)
{
    // "/a", "\\host\a" and "C:\a" are absolute; the last has its ":\" at index 1. "a/b" is
    // relative.
    return path.BeginsWith(L'/') || path.BeginsWith(L"\\\\") || path.Find(L":\\") == 1;
}

void CallIfExported(const KXLoadLibrary& library, const char* name)
{
    if (auto* function = library.GetFunction<void(bool)>(name))
        function(kLibraryFlag);
}

// Other threads read the interface without the lock, so it is initialised before it is published.
template <class App>
bool BindApp(const KXLoadLibrary& library, const char* entryName, std::atomic<App*>& held)
{
    auto* entry = library.GetFunction<App*()>(entryName);
    App* app = entry ? entry() : nullptr;
    if (app)
        app->Initialize(kLibraryFlag);
    // A missing entry function or a null result stores null, and the false answer makes
    // LoadKXSharedLib unload the library again.
    held = app;
    return app != nullptr;
}

template <class App>
void UnloadApp(KXLoadLibrary& library, std::atomic<App*>& held)
{
    const KXSingleLock lock(&g_SharedLibLock);
    // The exchange lets new readers see null before the interface is uninitialised, and a repeated
    // unload finds null and does not uninitialise twice.
    if (App* app = held.exchange(nullptr))
        app->Uninitialize(kLibraryFlag);
    library.Unload();
}

void UnloadAfterCall(KXLoadLibrary& library, const char* name)
{
    const KXSingleLock lock(&g_SharedLibLock);
    CallIfExported(library, name);
    library.Unload();
}

} // namespace

KXLock* KXSharedLibLock()
{
    g_SharedLibLock.Lock();
    return &g_SharedLibLock;
}

KXString CKXSharedToolsHelper::GetLibraryFileName(ELibraries library)
{
    static constexpr const wchar_t* kNames[] = {
        L"libKXTools.dylib",  L"libKXImage.dylib",     L"libKXReader.dylib",     L"libKXDisc.dylib",
        L"libKXPlayer.dylib", L"libKXWMFactory.dylib", L"libKXTelevision.dylib",
    };
    // The names follow the order of ELibraries, so a new value needs its name at the same place.
    // The cast turns a negative value into a huge one, so a single comparison rejects both ends.
    return static_cast<size_t>(library) < std::size(kNames) ? kNames[library] : L"";
}

bool CKXSharedToolsHelper::LoadKXSharedLib(KXString path, KXLoadLibrary* library)
{
    const KXSingleLock lock(&g_SharedLibLock);
    // A null library gives false. One that is already loaded gives true without being bound, and
    // so initialised, a second time.
    if (!library || library->GetIsLoaded())
        return library != nullptr;

    if (!GetIsAbsolute(path))
        path = GetProcessInfo()->GetSharedLibraryPath() + path;
    // A library that loads but cannot be bound is released at once, so being loaded also means
    // being bound.
    if (library->Load(path) && !Bind(*library))
        library->Unload();
    return library->GetIsLoaded();
}

bool CKXSharedToolsHelper::Bind(const KXLoadLibrary& library)
{
    // Compared by address, so this depends on the caller passing the helper's own member rather
    // than another object.
    if (&library == &m_ToolsLibrary)
    {
        auto* entry = library.GetFunction<IKXTools*(int)>("GetKXToolsDLL");
        IKXTools* tools = entry ? entry(IKXTools::kVersion) : nullptr;
        if (tools)
            tools->Initialize(kLibraryFlag, GetOwnInstance());
        m_pTools = tools;
        return tools != nullptr;
    }
    if (&library == &m_PlayerLibrary)
        return BindApp(library, "GetKXPlayerDLL", m_pPlayerApp);
    if (&library == &m_ImageLibrary)
        return BindApp(library, "GetKXImageAppDLL", m_pImageApp);
    if (&library == &m_TelevisionLibrary)
        return BindApp(library, "GetKXTelevisionDLL", m_pTelevisionApp);

    // Libraries without an interface pointer end up here. Both names are tried, and a library that
    // exports neither still counts as bound.
    CallIfExported(library, "KXReaderInitialize");
    CallIfExported(library, "KXDiscInitialize");
    return true;
}

bool CKXSharedToolsHelper::LoadFromFolder(KXString folder, ELibraries name, KXLoadLibrary* library)
{
    folder.FixDirectoryPath();
    return LoadKXSharedLib(folder + GetLibraryFileName(name), library);
}

bool CKXSharedToolsHelper::LoadKXToolsLib(KXString folder)
{
    // An interface set by SetOwnTools also ends the search here, whatever the folder, so the tools
    // library does not load itself.
    return GetTools() || LoadFromFolder(folder, LIBRARY_TOOLS, &m_ToolsLibrary);
}

bool CKXSharedToolsHelper::LoadKXImageLib(KXString folder)
{
    return GetImageApp() || LoadFromFolder(folder, LIBRARY_IMAGE, &m_ImageLibrary);
}

bool CKXSharedToolsHelper::LoadKXReaderLib(KXString folder)
{
    return LoadFromFolder(folder, LIBRARY_READER, &m_ReaderLibrary);
}

bool CKXSharedToolsHelper::LoadKXPlayerLib(KXString folder)
{
    return GetPlayerApp() || LoadFromFolder(folder, LIBRARY_PLAYER, &m_PlayerLibrary);
}

void CKXSharedToolsHelper::UnloadKXToolsLib()
{
    const KXSingleLock lock(&g_SharedLibLock);
    // With SetOwnTools the pointer is set but no library is loaded; returning here keeps that
    // interface from being uninitialised and cleared.
    if (!m_ToolsLibrary.GetIsLoaded())
        return;
    if (IKXTools* tools = m_pTools.exchange(nullptr))
        tools->Uninitialize(kLibraryFlag, GetOwnInstance());
    m_ToolsLibrary.Unload();
}

void CKXSharedToolsHelper::UnloadKXImageLib()
{
    UnloadApp(m_ImageLibrary, m_pImageApp);
}

void CKXSharedToolsHelper::UnloadKXReaderLib()
{
    UnloadAfterCall(m_ReaderLibrary, "KXReaderUninitialize");
}

void CKXSharedToolsHelper::UnloadKXPlayerLib()
{
    UnloadApp(m_PlayerLibrary, m_pPlayerApp);
}

void CKXSharedToolsHelper::UnloadKXDiscLib()
{
    UnloadAfterCall(m_DiscLibrary, "KXDiscUninitialize");
}

void CKXSharedToolsHelper::UnloadKXWMFactory()
{
    const KXSingleLock lock(&g_SharedLibLock);
    m_WMFactoryLibrary.Unload();
}

void CKXSharedToolsHelper::UnloadKXTelevisionLib()
{
    UnloadApp(m_TelevisionLibrary, m_pTelevisionApp);
}

void CKXSharedToolsHelper::UnloadKXSharedLibs(bool shutdown)
{
    // Told before anything is unloaded, while the tools interface is still bound.
    if (IKXTools* tools = GetTools(); shutdown && tools)
        tools->OnModuleExit(GetOwnInstance());

    UnloadKXDiscLib();
    UnloadKXPlayerLib();
    UnloadKXTelevisionLib();
    UnloadKXWMFactory();
    UnloadKXImageLib();
    UnloadKXReaderLib();
    // Comes last, so the tools interface stays published while the other libraries uninitialise.
    UnloadKXToolsLib();
}
