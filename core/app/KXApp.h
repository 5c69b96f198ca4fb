#pragma once

#include "core/app/Platform.h"
#include "core/containers/KXStringArray.h"

#include <atomic>

struct KXPoint;

enum DLL_REASONS : unsigned
{
    DLL_PROCESS_DETACH = 0,
    DLL_PROCESS_ATTACH = 1,
};

class KXCommandLine : public KXStringArray
{};

// A module's one application object.
class KXApp
{
public:
    // The object constructed last, for as long as it lives.
    static inline KXApp* s_pApp = nullptr;

    KXApp();
    virtual ~KXApp();

    // The first attach runs `InitInstance` and the last detach `ExitInstance`. 0 when the first attach failed, which
    // still counts and has already run `ExitInstance`.
    virtual int DllMain(HINSTANCE instance, unsigned reason, void* reserved);

    // For programs: with the run loop, and with `Run`. Both give the exit code.
    virtual int WinMain(HINSTANCE instance, HINSTANCE previous, int showCommand);
    virtual int CommandLineMain();

    virtual bool InitInstance() { return true; }
    virtual bool ExitInstance() { return true; }
    virtual void Run() {}
    virtual bool StopRun() { return true; }
    virtual void AppPostVQC(int64_t, int64_t) {}
    virtual bool OnURLProtocol(const KXString&) { return false; }
    virtual bool GetHandleMediaKeys() { return false; }
    virtual bool GetHandleAppleRemote() { return false; }
    virtual bool OnMediaKey(int, int) { return false; }
    virtual bool OnOpenFiles() { return false; }
    virtual void CreateMacMenu() {}
    virtual void MacMenuClick(int, KXPoint&) {}
    virtual void OnMediaServerClose() {}
    virtual void OnMediaServerShowVQ() {}
    virtual void OnUSBDeviceChange() {}
    virtual void OnKeyboardLayoutChange() {}
    virtual bool GetShowPlatformCrashDialog() { return true; }

    HINSTANCE GetInstanceHandle() const { return m_hInstance; }

protected:
    HINSTANCE m_hInstance = 0;
    int m_nShowCommand = 0;
    KXCommandLine m_CommandLine;
    int m_nExitCode = 0;

private:
    std::atomic<int> m_nAttachCount = 0;
};

// The application object of a module that uses the host's libraries: it takes the locale from the environment and
// loads the product information at the first attach, and unloads the libraries at the last detach.
class KXDllApp : public KXApp
{
public:
    bool InitInstance() override;
    bool ExitInstance() override;

    virtual bool LoadProductInfo();
    virtual bool InitializePlatform() { return true; }
    virtual void UninitializePlatform() {}
    virtual bool GetLoadProductInfo() { return true; }
};
