#include "core/app/KXApp.h"

#include "core/services/CKXSharedToolsHelper.h"
#include "core/services/Services.h"
#include "core/text/KXStringGlobals.h"
#include "platform/RunLoop.h"

KXApp::KXApp()
{
    s_pApp = this;
}

KXApp::~KXApp()
{
    if (s_pApp == this)
        s_pApp = nullptr;
}

int KXApp::DllMain(HINSTANCE instance, unsigned reason, void*)
{
    if (reason == DLL_PROCESS_DETACH && m_nAttachCount-- == 1)
        ExitInstance();

    if (reason == DLL_PROCESS_ATTACH && m_nAttachCount++ == 0)
    {
        m_hInstance = instance;
        if (!InitInstance())
        {
            ExitInstance();
            return 0;
        }
    }
    return 1;
}

int KXApp::WinMain(HINSTANCE instance, HINSTANCE, int showCommand)
{
    m_hInstance = instance;
    m_nShowCommand = showCommand;
    if (InitInstance())
    {
        while (!platform::RunLoop::IsQuitting())
            platform::RunLoop::RunOnce();
    }
    ExitInstance();
    return m_nExitCode;
}

int KXApp::CommandLineMain()
{
    if (InitInstance())
        Run();
    ExitInstance();
    return m_nExitCode;
}

bool KXDllApp::InitInstance()
{
    if (!KXApp::InitInstance())
        return false;
    KXStringGlobals::Get().SetLocale(/*setLocale=*/true);
    return !GetLoadProductInfo() || LoadProductInfo();
}

bool KXDllApp::ExitInstance()
{
    g_KXSharedToolsHelper.UnloadKXSharedLibs(/*shutdown=*/true);
    return KXApp::ExitInstance();
}

bool KXDllApp::LoadProductInfo()
{
    return ::LoadProductInfo({}, /*reportError=*/true, /*exitOnFailure=*/false, /*reload=*/false, nullptr, 0);
}
