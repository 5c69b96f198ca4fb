#include "core/app/Platform.h"

#include <cerrno>
#include <ctime>
#include <cwchar>

namespace
{

constexpr int kMillisecondsPerSecond = 1000;

} // namespace

int64_t GetNanoCountEx()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kMillisecondsPerSecond * kNanosecondsPerMillisecond + now.tv_nsec;
}

int64_t GetTickCountEx()
{
    return GetNanoCountEx() / kNanosecondsPerMillisecond;
}

int Sleep(unsigned milliseconds)
{
    const timespec time{milliseconds / kMillisecondsPerSecond,
                        milliseconds % kMillisecondsPerSecond * kNanosecondsPerMillisecond};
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
