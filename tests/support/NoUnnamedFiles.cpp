// The library's open is taken over here, so its own declaration must not be inlined.
#undef _FORTIFY_SOURCE

#include "tests/support/NoUnnamedFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace
{

// Counts the living NoUnnamedFiles objects, so they may overlap: refusal ends only when the last
// one is gone. Atomic, since other threads may open files meanwhile.
std::atomic<int> s_nRefusing = 0;

using Open = int (*)(const char*, int, ...);

int OpenUnlessUnnamed(const char* function, const char* path, int flags, va_list arguments)
{
    // Only these flags pass a mode.
    const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
    // O_TMPFILE includes the bit of O_DIRECTORY, so the whole mask is compared. A test for any
    // common bit would also refuse to open folders.
    if (s_nRefusing > 0 && (flags & O_TMPFILE) == O_TMPFILE)
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    // RTLD_NEXT finds the next definition after this one, the library's own. Calling open by name
    // would come straight back here.
    const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, function));
    return next(path, flags, mode);
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int descriptor = OpenUnlessUnnamed("open", path, flags, arguments);
    va_end(arguments);
    return descriptor;
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int descriptor = OpenUnlessUnnamed("open64", path, flags, arguments);
    va_end(arguments);
    return descriptor;
}

namespace test
{

NoUnnamedFiles::NoUnnamedFiles()
{
    ++s_nRefusing;
}

NoUnnamedFiles::~NoUnnamedFiles()
{
    --s_nRefusing;
}

} // namespace test
