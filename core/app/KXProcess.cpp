#include "core/app/KXProcess.h"

#include "core/app/CProcessInfo.h"

#include <unistd.h>

int KXProcess::GetCurrentProcessId()
{
    return getpid();
}

bool KXProcess::GetInMainThread()
{
    return pthread_equal(GetCurrentThread(), GetProcessInfo()->GetMainThreadID()) != 0;
}
