#include "tests/support/Files.h"

#include <clocale>
#include <cstdlib>
#include <gmock/gmock.h>

// No test sees the user's settings, data or display.
int main(int argc, char** argv)
{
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
