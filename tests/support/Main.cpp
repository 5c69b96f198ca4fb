#include "tests/support/Files.h"

#include <clocale>
#include <cstdlib>
#include <gmock/gmock.h>

// Fontconfig links its settings by offsets, which LeakSanitizer cannot follow.
extern "C" [[gnu::visibility("default")]] const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" [[gnu::visibility("default")]] const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// Pango matches fonts on threads of its own, under GLib's locks, which ThreadSanitizer cannot see.
extern "C" [[gnu::visibility("default")]] const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\n"
           "race:libglib-2.0.so\n"
           "race:libpangoft2-1.0.so\n";
}

namespace
{

// Programs that a test starts draw text too.
void PassOnSuppressions(const char* variable, const std::string& file, const char* suppressions)
{
    test::WriteFile(file, suppressions);
    const char* given = std::getenv(variable);
    setenv(variable, ("print_suppressions=0:suppressions=" + file + ":" + (given ? given : "")).c_str(), 1);
}

} // namespace

// No test sees the user's settings, data or display.
int main(int argc, char** argv)
{
    const test::TempFolder sanitizerFolder;
    PassOnSuppressions("LSAN_OPTIONS", sanitizerFolder / "leaks", __lsan_default_suppressions());
    PassOnSuppressions("TSAN_OPTIONS", sanitizerFolder / "races", __tsan_default_suppressions());

    const test::TempFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    setenv("TMPDIR", home.Path().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "DISPLAY"})
        unsetenv(name);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "");

    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
