/*
 * Reaches the services of the host's libraries through free functions, with g_KXSharedToolsHelper
 * as the one place that knows what is loaded. Calls go through Ask, which turns a missing object
 * into an empty answer, so a chain from library to service to operation needs no checks in
 * between. The plain service getters look only at a tools library that is already there, so
 * GetKXTools or LoadProductInfo has to run before they give anything. The functions that create
 * objects, and those for images, readers and players, load their library themselves.
 */
#include "core/services/Services.h"

#include "core/files/KXFileSystem.h"
#include "core/services/CKXSharedToolsHelper.h"
#include "core/services/IKXApps.h"
#include "core/services/IKXProductInfo.h"
#include "core/services/IKXTools.h"
#include "core/services/IKXTranslator.h"
#include "core/text/KXDllString.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// The operation's answer, or null, 0 or an empty text when there is no one to ask.
template <class Interface, class Result, class... Parameters, class... Arguments>
Result Ask(Interface* object, Result (Interface::*operation)(Parameters...), Arguments... arguments)
{
    // Result() is null, 0, false or an empty text by the operation's return type, and is valid for
    // void too. Arguments are deduced apart from Parameters, so that a KXDllString* can be passed
    // where the operation takes an IKXDllString*.
    return object ? (object->*operation)(arguments...) : Result();
}

IKXTools* GetLoadedTools()
{
    return g_KXSharedToolsHelper.GetTools();
}

IKXImageApp* LoadImageApp()
{
    // The load is requested on each call, and the application object is fetched only after it
    // succeeds.
    return g_KXSharedToolsHelper.LoadKXImageLib() ? g_KXSharedToolsHelper.GetImageApp() : nullptr;
}

IKXPlayerApp* LoadPlayerApp()
{
    return g_KXSharedToolsHelper.LoadKXPlayerLib() ? g_KXSharedToolsHelper.GetPlayerApp() : nullptr;
}

IKXTranslator* GetTranslator()
{
    return Ask(GetLoadedTools(), &IKXTools::GetTranslator, /*create=*/true);
}

void ReportLoadFailure(const wchar_t* error)
{
    // The first %s takes the file name and the second the error. The text is wide, so it is
    // converted to UTF-8 for the byte stream.
    const KXFormatString message(L"The following module has failed to load:\r\n%s\r\n\r\n"
                                 L"It has reported the following error:\r\n\r\n%s\r\n\r\n"
                                 L"Please reinstall the latest version of the program.",
                                 KXFileSystem::GetFilenameInstance(), error);
    std::fprintf(stderr, "%s\n", message.ToUTF8().c_str());
}

} // namespace

IKXTools* GetKXTools(bool load, const wchar_t* folder)
{
    // The folder matters only to the call that really loads; once the tools are there it is
    // ignored.
    if (load && !GetLoadedTools())
        g_KXSharedToolsHelper.LoadKXToolsLib(folder);
    return GetLoadedTools();
}

bool LoadProductInfo(const KXString& productName, bool reportError, bool exitOnFailure, bool reload,
                     const wchar_t* parameter, int loadedValue)
{
    // Asking with create off keeps the test from making the very object it looks for. On this path
    // neither Load nor OnProductInfoLoaded runs.
    if (!reload && GetProductInfo(/*create=*/false))
        return true;

    // This must come before GetProductInfo below, which does not load the library and would
    // otherwise give null.
    IKXTools* tools = GetKXTools();
    KXXString error;
    if (Ask(GetProductInfo(), &IKXProductInfo::Load, productName.GetString(), &error, reload, parameter))
    {
        // The tools cannot be null here, since Ask is true only when a product information object
        // was obtained through them.
        tools->OnProductInfoLoaded(loadedValue);
        return true;
    }

    // Load's own message wins. Without one, the tools pointer tells which step failed: null means
    // that the library never came up.
    if (error.IsEmpty())
        error.Set(tools ? L"Unknown error loading product information" : L"Failed to load KXTools");
    if (reportError)
        ReportLoadFailure(error.Get());
    // The report has to come first, because exit does not return. It also skips the destructors of
    // this function's locals.
    if (exitOnFailure)
        std::exit(EXIT_FAILURE);
    return false;
}

IKXProductInfo* GetProductInfo(bool create)
{
    // The flag goes on to the host as it is; with no tools loaded the answer is null even when
    // create is true.
    return Ask(GetLoadedTools(), &IKXTools::GetProductInfo, create);
}

IStringHelper* GetStringHelper(bool create)
{
    return Ask(GetLoadedTools(), &IKXTools::GetStringHelper, create);
}

IGlobalLockManager* GetGlobalLockManager(bool create)
{
    return Ask(GetLoadedTools(), &IKXTools::GetGlobalLockManager, create);
}

IKXSkinning* GetKXSkinning(bool create)
{
    return Ask(GetLoadedTools(), &IKXTools::GetSkinning, create);
}

ILogManager* GetLogManager(bool create)
{
    return Ask(GetLoadedTools(), &IKXTools::GetLogManager, create);
}

IKXMessageBoxHelper* GetKXMessageBoxHelper(bool create)
{
    return Ask(GetLoadedTools(), &IKXTools::GetMessageBoxHelper, create);
}

IKXSmallIconHelper* GetKXSmallIconHelper(bool create)
{
    return Ask(GetLoadedTools(), &IKXTools::GetSmallIconHelper, create);
}

IMainThreadMessageManager* GetMainThreadMessageManager(bool create)
{
    return Ask(GetLoadedTools(), &IKXTools::GetMainThreadMessageManager, create);
}

IKXDateTimeHelper* GetDateTimeHelper(bool create)
{
    return Ask(GetLoadedTools(), &IKXTools::GetDateTimeHelper, create);
}

IKXFileSystemManager* GetFileSystemManager(bool create)
{
    return Ask(GetLoadedTools(), &IKXTools::GetFileSystemManager, create);
}

IKXUI* GetKXUI(bool create)
{
    return Ask(GetLoadedTools(), &IKXTools::GetUI, create);
}

void TranslateString(KXString& text)
{
    KXDllString wrapped(text);
    // An empty text is left alone before the translator is even requested, so it does not cause
    // one to be created. Without a translator the text stays as it was.
    if (!text.IsEmpty())
        Ask(GetTranslator(), &IKXTranslator::Translate, &wrapped);
}

KXString TranslateString(const wchar_t* text)
{
    KXString translated = text;
    // The variable is a modifiable KXString, so this picks the overload that works in place and
    // does not call itself.
    TranslateString(translated);
    return translated;
}

void TranslateStringOnDraw(KXString& text, NSWindow* window)
{
    // Unlike TranslateString, this hands empty texts to the translator as well.
    KXDllString wrapped(text);
    Ask(GetTranslator(), &IKXTranslator::TranslateOnDraw, &wrapped, window);
}

uint32_t GetKXColor(VQ_COLORS color, const wchar_t* name)
{
    // Looking up a colour does not create the product information; until that exists the answer is
    // 0.
    return Ask(GetProductInfo(/*create=*/false), &IKXProductInfo::GetColor, color, name);
}

KXString GetProductInfoDependencyURL(const wchar_t* package, const wchar_t* version, const wchar_t* packageType)
{
    return Ask(GetProductInfo(/*create=*/false), &IKXProductInfo::GetDependencyURL, package, version, packageType);
}

void UpdateOptionsHelperTokenReplacer()
{
    Ask(GetLoadedTools(), &IKXTools::UpdateOptionsHelperTokenReplacer);
}

IOptionsHelper* CreateOptionsHelperName(const wchar_t* keyPath, bool allUsers)
{
    // GetKXTools loads the library when needed, unlike the getters above, so null means that
    // loading or creation failed.
    return Ask(GetKXTools(), &IKXTools::CreateOptionsHelper, keyPath, allUsers);
}

IKXZLib* CreateZLib()
{
    return Ask(GetKXTools(), &IKXTools::CreateZLib);
}

IKXArchive* CreateLibArchive()
{
    return Ask(GetKXTools(), &IKXTools::CreateLibArchive);
}

IKXImage* CreateKXImage()
{
    return Ask(LoadImageApp(), &IKXImageApp::CreateImage);
}

IFontManager* GetFontManager()
{
    return Ask(LoadImageApp(), &IKXImageApp::GetFontManager);
}

IKXImageCache* GetImageCache()
{
    return Ask(LoadImageApp(), &IKXImageApp::GetImageCache);
}

IKXReader* CreateGenericReader(const wchar_t* name)
{
    if (!g_KXSharedToolsHelper.LoadKXReaderLib())
        return nullptr;
    // The function is found by its exported name, and the signature given here is not checked
    // against the library. Both must match the export exactly.
    auto* create =
        g_KXSharedToolsHelper.GetReaderLibrary().GetFunction<IKXReader*(const wchar_t*)>("CreateGenericReaderDLL");
    return create ? create(name) : nullptr;
}

IKXAudioPlayerInputProcessor* CreateKXAudioPlayerInputProcessor(int type, IKXAudioPlayerDSPCore* core)
{
    // Both arguments reach the player library unchanged, and null comes back when that library
    // cannot be loaded.
    return Ask(LoadPlayerApp(), &IKXPlayerApp::CreateInputProcessor, type, core);
}

IKXAudioPlayerFormatConverter* CreateKXAudioPlayerFormatConverter()
{
    return Ask(LoadPlayerApp(), &IKXPlayerApp::CreateFormatConverter);
}
