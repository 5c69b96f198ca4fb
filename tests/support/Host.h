#pragma once

#include "core/app/KXApp.h"

namespace test
{

// Stands where the host program would: it makes the process block, with the calling thread as the main thread and the
// built libraries as the siblings, and attaches. Whatever uses a service must be destroyed before it.
// A test program that has one USES test_host, and LOADS any sibling that it needs beside the tools library.
class Host
{
public:
    // Throws when the tools library cannot be loaded.
    Host();
    ~Host();

private:
    KXDllApp m_App;
};

} // namespace test
