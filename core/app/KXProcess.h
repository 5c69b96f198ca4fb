#pragma once

#include <pthread.h>

class KXProcess
{
public:
    static int GetCurrentProcessId();
    static pthread_t GetCurrentThread() { return pthread_self(); }

    // The main thread is the one that made the process block. False for every thread when there is no block.
    static bool GetInMainThread();
};
