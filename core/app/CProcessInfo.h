#pragma once

#include "core/app/KXSharedMemory.h"
#include "core/text/KXString.h"

#include <cstdint>
#include <pthread.h>

struct CProcessInfoData;

// A module's view of the block that all modules of a process share. The first to open it writes the defaults.
// When it cannot be mapped, setters do nothing and getters give an empty text or 0.
class CProcessInfo
{
public:
    CProcessInfo();

    static KXString s_GetBlockName();

    // Resets the block: the folders of the running program, and the calling thread as the main thread.
    bool GetDefaultProcessInformation();

    // Folders are stored with a trailing "/" and cut to 1023 characters.
    void SetInstallPath(KXString path, bool alsoSharedLibrary, bool onlyIfOwnDefaults);
    void SetSharedLibraryPath(KXString path);
    void SetCustomizationFilesPath(KXString path);
    void SetApplicationDataPath(KXString path);
    void SetApplicationDataPathToDefault();

    // Sets the install, shared-library and customisation folders for a program in that folder, or in a bundle around
    // it.
    void SetProgramFolder(KXString folder);

    KXString GetInstallPath() const;
    KXString GetSharedLibraryPath() const;
    KXString GetCustomizationFilesPath() const;
    KXString GetApplicationDataPath() const;
    pthread_t GetMainThreadID() const;
    uint64_t GetOwnerProcessHwnd() const;

    // All bits set when it never was, or there is no block.
    uint64_t GetScreenSaverLastActiveMS() const;
    // Milliseconds since the screen saver was last active, which the host keeps up to date.
    void SetScreenSaverLastActiveMS(uint64_t milliseconds);

    // A new one at every call.
    int GetDynamicLibraryInstanceHandle();

private:
    friend CProcessInfo* GetProcessInfo(bool create, bool initialize);

    KXSharedStructure<CProcessInfoData> m_Block;
    bool m_bWroteDefaults = false;
};

// Null only when `create` is false and the module has not made its view yet.
CProcessInfo* GetProcessInfo(bool create = true, bool initialize = false);

// For a program, on its main thread and before it loads a library: makes the block afresh, so that one left behind by
// a killed process with the same id is not taken over.
CProcessInfo* CreateProcessInfo();
