#include "tests/support/Files.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <memory>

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

// Each test starts in a home of its own, also its temporary folder, and in the folder that the program started in, so
// that settings, installed programs or a removed working folder of one test never reach the next, even when all of them
// run in one process.
class FreshHome : public testing::EmptyTestEventListener
{
public:
    explicit FreshHome(std::string top) : m_strTop(std::move(top)), m_WorkingFolder(std::filesystem::current_path()) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        m_pHome = std::make_unique<test::TempFolder>();
        setenv("HOME", m_pHome->Path().c_str(), 1);
        setenv("TMPDIR", m_pHome->Path().c_str(), 1);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        std::filesystem::current_path(m_WorkingFolder);
        m_pHome.reset();
        setenv("HOME", m_strTop.c_str(), 1);
        setenv("TMPDIR", m_strTop.c_str(), 1);
    }

private:
    const std::string m_strTop;
    const std::filesystem::path m_WorkingFolder;
    std::unique_ptr<test::TempFolder> m_pHome;
};

} // namespace

// No test sees the user's settings, data or display.
int main(int argc, char** argv)
{
    const test::TempFolder sanitizerFolder;
    PassOnSuppressions("LSAN_OPTIONS", sanitizerFolder / "leaks", __lsan_default_suppressions());
    PassOnSuppressions("TSAN_OPTIONS", sanitizerFolder / "races", __tsan_default_suppressions());

    const test::TempFolder homes;
    setenv("HOME", homes.Path().c_str(), 1);
    setenv("TMPDIR", homes.Path().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "DISPLAY"})
        unsetenv(name);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "");

    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHome(homes.Path()));
    return RUN_ALL_TESTS();
}
