#include "core/app/Platform.h"

#include <cerrno>
#include <ctime>
#include <cwchar>

int64_t GetNanoCountEx()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 * kNanosecondsPerMillisecond + now.tv_nsec;
}

int64_t GetTickCountEx()
{
    return GetNanoCountEx() / kNanosecondsPerMillisecond;
}

int Sleep(unsigned milliseconds)
{
    const timespec time{milliseconds / 1000, milliseconds % 1000 * kNanosecondsPerMillisecond};
    return nanosleep(&time, nullptr);
}

int GetLastError()
{
    return errno;
}

void CopyStringToFixedBuffer(wchar_t* target, const wchar_t* source, int count)
{
    std::wcsncpy(target, source, count);
    target[count - 1] = 0;
}
