/*
 * Brings the tools library up and down around a test, with the process block and its program
 * folder set before the library attaches.
 */
#include "tests/support/Host.h"

#include "core/app/CProcessInfo.h"
#include "tests/support/Files.h"

#include <stdexcept>

namespace test
{

Host::Host()
{
    CProcessInfo* process = CreateProcessInfo();
    process->SetProgramFolder(KXString(BuiltPath()));
    if (!m_App.DllMain(process->GetDynamicLibraryInstanceHandle(), DLL_PROCESS_ATTACH, nullptr))
        throw std::runtime_error("the tools library did not load");
}

Host::~Host()
{
    m_App.DllMain(0, DLL_PROCESS_DETACH, nullptr);
}

} // namespace test
