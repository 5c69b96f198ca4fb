#pragma once

#include "core/app/Platform.h"
#include "core/services/Positions.h"
#include "core/services/Services.h"

#include <vector>

class IKXTranslator;

// What the tools library's export "GetKXToolsDLL" gives for this version. One object serves every module.
class IKXTools
{
public:
    static constexpr int kVersion = 200048;

    virtual void Initialize(bool flag, HINSTANCE instance) = 0;
    virtual void Uninitialize(bool flag, HINSTANCE instance) = 0;
    KX_UNUSED_POSITIONS(2);

    // At a module's last detach, before it unloads any library.
    virtual void OnModuleExit(HINSTANCE instance) = 0;
    virtual void OnProductInfoLoaded(int value) = 0;

    virtual IStringHelper* GetStringHelper(bool create) = 0;
    virtual IGlobalLockManager* GetGlobalLockManager(bool create) = 0;
    virtual IKXTranslator* GetTranslator(bool create) = 0;
    virtual IKXSkinning* GetSkinning(bool create) = 0;
    virtual IKXProductInfo* GetProductInfo(bool create) = 0;
    virtual ILogManager* GetLogManager(bool create) = 0;
    virtual IKXMessageBoxHelper* GetMessageBoxHelper(bool create) = 0;
    virtual IKXSmallIconHelper* GetSmallIconHelper(bool create) = 0;
    KX_UNUSED_POSITIONS(13, 14);
    virtual IMainThreadMessageManager* GetMainThreadMessageManager(bool create) = 0;
    virtual IKXDateTimeHelper* GetDateTimeHelper(bool create) = 0;
    KX_UNUSED_POSITIONS(17);
    virtual IKXFileSystemManager* GetFileSystemManager(bool create) = 0;
    virtual IKXUI* GetUI(bool create) = 0;
    KX_UNUSED_POSITIONS(20, 21, 22, 23);
    virtual IOptionsHelper* CreateOptionsHelper(const wchar_t* keyPath, bool allUsers) = 0;
    KX_UNUSED_POSITIONS(25, 26, 27);
    virtual IKXZLib* CreateZLib() = 0;
    virtual IKXArchive* CreateLibArchive() = 0;
    KX_UNUSED_POSITIONS(30, 31, 32);
    virtual void UpdateOptionsHelperTokenReplacer() = 0;
    KX_UNUSED_POSITIONS(34, 35, 36, 37, 38, 39);

    // The open popups and menus, oldest first, for the main thread only. Whoever destroys one erases it here.
    virtual std::vector<NSWindow*>& GetNativeWindows() = 0;
    virtual void AddNativeWindow(NSWindow* window) = 0;

    // The first thing that went wrong with the settings store in this process, as one line that names its file;
    // empty while nothing has. A read that failed gave its default, and a change that failed gave 0.
    virtual KXXString GetSettingsProblem() = 0;

protected:
    ~IKXTools() = default;
};
