#pragma once

#include "core/app/KXLoadLibrary.h"
#include "core/text/KXString.h"

#include <atomic>

class IKXImageApp;
class IKXPlayerApp;
class IKXTelevisionApp;
class IKXTools;
class KXLock;

// Takes the module's recursive lock around loading and unloading. The caller unlocks what it returns.
KXLock* KXSharedLibLock();

// Loads each of the host's libraries at most once for this module. Most code wants "core/services/Services.h".
class CKXSharedToolsHelper
{
public:
    enum ELibraries : int
    {
        LIBRARY_TOOLS,
        LIBRARY_IMAGE,
        LIBRARY_READER,
        LIBRARY_DISC,
        LIBRARY_PLAYER,
        LIBRARY_WM_FACTORY,
        LIBRARY_TELEVISION,
    };

    constexpr CKXSharedToolsHelper() = default;
    ~CKXSharedToolsHelper() { UnloadKXSharedLibs(/*shutdown=*/false); }

    static KXString GetLibraryFileName(ELibraries library);

    // A relative path is looked for in the process block's shared-library folder. True when the library is loaded.
    bool LoadKXSharedLib(KXString path, KXLoadLibrary* library);
    bool LoadKXToolsLib(KXString folder = {});
    bool LoadKXImageLib(KXString folder = {});
    bool LoadKXReaderLib(KXString folder = {});
    bool LoadKXPlayerLib(KXString folder = {});

    void UnloadKXToolsLib();
    void UnloadKXImageLib();
    void UnloadKXReaderLib();
    void UnloadKXPlayerLib();
    void UnloadKXDiscLib();
    void UnloadKXWMFactory();
    void UnloadKXTelevisionLib();

    // With `shutdown` the tools library is first told that this module is leaving.
    void UnloadKXSharedLibs(bool shutdown);

    // For the tools library itself, whose own code must reach its services without loading it again. Null undoes it.
    void SetOwnTools(IKXTools* tools) { m_pTools = tools; }

    IKXTools* GetTools() const { return m_pTools; }
    IKXImageApp* GetImageApp() const { return m_pImageApp; }
    IKXPlayerApp* GetPlayerApp() const { return m_pPlayerApp; }
    const KXLoadLibrary& GetReaderLibrary() const { return m_ReaderLibrary; }

private:
    bool LoadFromFolder(KXString folder, ELibraries name, KXLoadLibrary* library);
    bool Bind(const KXLoadLibrary& library);

    KXLoadLibrary m_ReaderLibrary;
    KXLoadLibrary m_ImageLibrary;
    std::atomic<IKXImageApp*> m_pImageApp = nullptr;
    KXLoadLibrary m_ToolsLibrary;
    std::atomic<IKXTools*> m_pTools = nullptr;
    KXLoadLibrary m_PlayerLibrary;
    std::atomic<IKXPlayerApp*> m_pPlayerApp = nullptr;
    KXLoadLibrary m_DiscLibrary;
    KXLoadLibrary m_WMFactoryLibrary;
    KXLoadLibrary m_TelevisionLibrary;
    std::atomic<IKXTelevisionApp*> m_pTelevisionApp = nullptr;
};

extern CKXSharedToolsHelper g_KXSharedToolsHelper;
