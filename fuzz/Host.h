/*
 * Keeps the application object attached for as long as a CHost lives: the constructor attaches it,
 * or fails loudly, and the destructor detaches it.
 */
#pragma once

#include "core/app/CProcessInfo.h"
#include "core/app/KXApp.h"
#include "fuzz/Support.h"

// The host's libraries, which lie beside this program.
class CHost
{
public:
    CHost()
    {
        CProcessInfo* process = CreateProcessInfo();
        Require(m_App.DllMain(process->GetDynamicLibraryInstanceHandle(), DLL_PROCESS_ATTACH, nullptr), "no host");
    }
    ~CHost() { m_App.DllMain(0, DLL_PROCESS_DETACH, nullptr); }

private:
    KXDllApp m_App;
};
