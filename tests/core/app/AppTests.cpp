/*
 * Exercises the process-wide core of an application: named shared memory, the process information
 * kept in such a block, the start and exit sequence of the application object, and small helpers.
 * The shared memory tests act through the class and then check the block from outside, through its
 * file in /dev/shm. The block, PATH and the quitting flag of the run loop belong to the whole
 * process, so several tests remove leftovers first or restore what they changed.
 */
#include "core/app/CProcessInfo.h"
#include "core/app/CWebBrowserHelper.h"
#include "core/app/KXApp.h"
#include "core/app/KXCpu.h"
#include "core/app/KXOs.h"
#include "core/app/KXProcess.h"
#include "core/app/KXRandom.h"
#include "platform/RunLoop.h"
#include "tests/support/Process.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <thread>

namespace
{

// Linux shows a named shared memory object as a file in /dev/shm, which lets a test check its
// mode, owner and existence without the class under test.
std::string GetBlockFile(const KXString& name)
{
    return "/dev/shm/" + name.ToUTF8();
}

TEST(KXSharedMemory, IsPrivateAndRemovedOnlyByItsCreator)
{
    const KXString name = CProcessInfo::s_GetBlockName() + L" shared";
    // A killed process may have left a block of this name behind, and the creator below must
    // really create one.
    KXSharedMemory::s_Remove(name);
    KXSharedMemory creator;
    KXSharedMemory guest;
    // Joined with ||, so the check holds only if the empty name and the size 0 are both refused.
    EXPECT_FALSE(creator.Allocate(L"", 1) || creator.Allocate(name, 0));
    ASSERT_TRUE(creator.Allocate(name, 10));
    // Ten bytes were asked for, but memory is mapped in whole pages.
    EXPECT_EQ(creator.GetSize(), getpagesize());

    struct stat status = {};
    // A failing stat leaves the mode 0, which the next check reports, so the result needs no test
    // of its own.
    stat(GetBlockFile(name).c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A guest can't ask for more than the existing block holds. One byte beyond the page is
    // refused, while 10 bytes fit. The name with a leading slash means the same block.
    EXPECT_FALSE(guest.Allocate(name, getpagesize() + 1));
    ASSERT_TRUE(guest.Allocate(L"/" + name, 10));
    *static_cast<char*>(creator.GetAddress()) = 'x';
    EXPECT_EQ(*static_cast<char*>(guest.GetAddress()), 'x');
    guest.Free();

    // Only root can give a block away.
    if (chown(GetBlockFile(name).c_str(), geteuid() + 1, getegid()) == 0)
    {
        // Name and size still fit, so only the changed owner is left as a reason to refuse.
        EXPECT_FALSE(guest.Allocate(name, 10));
    }

    // The guest has freed its view by now, and that must not have removed the name.
    EXPECT_TRUE(test::Exists(GetBlockFile(name)));
    creator.Free();
    EXPECT_FALSE(test::Exists(GetBlockFile(name)));

    // A refused name or size still frees the block held before.
    for (const wchar_t* refused : {static_cast<const wchar_t*>(nullptr), L"", static_cast<const wchar_t*>(name)})
    {
        ASSERT_TRUE(creator.Allocate(name, 10));
        // The pointer comparison picks out the third entry, the good name, and gives it the size
        // 0. The null and the empty name get the good size 10, so each round has exactly one
        // reason for refusal.
        EXPECT_FALSE(creator.Allocate(refused, refused == static_cast<const wchar_t*>(name) ? 0 : 10));
        EXPECT_EQ(creator.GetAddress(), nullptr);
        EXPECT_FALSE(test::Exists(GetBlockFile(name)));
    }
}

TEST(CProcessInfo, ASecondViewSharesTheBlockAndWritesNothing)
{
    CProcessInfo* first = CreateProcessInfo();
    EXPECT_THAT(first->GetInstallPath().ToUTF8(), testing::EndsWith("/tests/bin/"));
    EXPECT_EQ(first->GetScreenSaverLastActiveMS(), UINT64_MAX);
    // Handles are counted in the shared block: the first view gets 100 and the second, on another
    // thread, gets 101.
    EXPECT_EQ(first->GetDynamicLibraryInstanceHandle(), 100);
    first->SetApplicationDataPath(L"/data");

    std::jthread([] {
        CProcessInfo second;
        // The second view joined a block that was already filled, so with onlyIfOwnDefaults this
        // must change nothing. The check after the thread has ended reads the path through the
        // first view.
        second.SetInstallPath(L"/elsewhere", /*alsoSharedLibrary=*/true, /*onlyIfOwnDefaults=*/true);
        EXPECT_EQ(second.GetApplicationDataPath(), L"/data/");
        EXPECT_EQ(second.GetDynamicLibraryInstanceHandle(), 101);
        EXPECT_FALSE(KXProcess::GetInMainThread());
    }).join();
    EXPECT_TRUE(KXProcess::GetInMainThread());
    EXPECT_NE(first->GetInstallPath(), L"/elsewhere/");

    // The helper is a bundle inside a bundle. Both derived paths must lead to the outer X.app, not
    // to Helper.app.
    first->SetProgramFolder(L"/Apps/X.app/Contents/MacOS/Helper.app/Contents/MacOS/");
    EXPECT_EQ(first->GetSharedLibraryPath(), L"/Apps/X.app/Contents/MacOS/");
    EXPECT_EQ(first->GetCustomizationFilesPath(), L"/Apps/X.app/Contents/Resources/");

    // An overlong path is cut to 1023 characters instead of running over its place in the block.
    first->SetSharedLibraryPath(std::wstring(5000, L'a').c_str());
    EXPECT_EQ(first->GetSharedLibraryPath().GetLength(), 1023);
}

TEST(CProcessInfo, ATruncatedBlockIsNotMappedAndAProgramReplacesIt)
{
    KXSharedMemory::s_Remove(CProcessInfo::s_GetBlockName());
    KXSharedMemory truncated;
    // The object stays alive to the end of the test, so the block that is too small remains mapped
    // while the views below are made.
    ASSERT_TRUE(truncated.Allocate(CProcessInfo::s_GetBlockName(), 1));

    // A view without a block stays usable: setters do nothing, and getters return an empty path,
    // the handle 0, UINT64_MAX or false.
    CProcessInfo unmapped;
    unmapped.SetSharedLibraryPath(L"/evil");
    EXPECT_EQ(unmapped.GetSharedLibraryPath(), L"");
    EXPECT_EQ(unmapped.GetDynamicLibraryInstanceHandle(), 0);
    EXPECT_EQ(unmapped.GetScreenSaverLastActiveMS(), UINT64_MAX);
    EXPECT_FALSE(unmapped.GetDefaultProcessInformation());

    // Unlike a plain view, this call replaces the unusable block, and the handles start again at
    // 100.
    EXPECT_EQ(CreateProcessInfo()->GetDynamicLibraryInstanceHandle(), 100);
}

// Ids come round again, and a killed process leaves its block: one that nothing maps any more is not this process's.
TEST(CProcessInfo, ABlockThatNoViewMapsIsStartedAfresh)
{
    for (const size_t size : {21592, 1})
    {
        KXSharedMemory::s_Remove(CProcessInfo::s_GetBlockName());
        std::string left(size, '\0');
        left[0] = 1;
        // Writing the file directly gives a block that no process maps, as a killed process would
        // leave it.
        test::WriteFile(GetBlockFile(CProcessInfo::s_GetBlockName()), left);
        // WriteFile leaves the mode to the umask, whereas a real block has the mode 0600.
        ASSERT_EQ(chmod(GetBlockFile(CProcessInfo::s_GetBlockName()).c_str(), 0600), 0);

        const CProcessInfo view;
        EXPECT_THAT(view.GetInstallPath().ToUTF8(), testing::EndsWith("/tests/bin/")) << size;
        // The first view still maps the block here, so this one must find the path in place.
        const CProcessInfo second;
        EXPECT_EQ(second.GetInstallPath(), view.GetInstallPath()) << size;
    }
}

TEST(KXApp, ProgramsRunOnlyAfterASuccessfulStartAndAlwaysExit)
{
    // The three overrides leave their traces in one exit code: Run adds 10 and ExitInstance adds
    // 1. The code is carried over from one start to the next.
    struct App : KXApp
    {
        bool InitInstance() override { return starts; }
        void Run() override { m_nExitCode += 10; }
        bool ExitInstance() override { return ++m_nExitCode; }
        bool starts = false;
    } app;

    EXPECT_EQ(KXApp::s_pApp, &app);
    // InitInstance fails, so Run is skipped, but ExitInstance still raises 0 to 1.
    EXPECT_EQ(app.CommandLineMain(), 1);
    app.starts = true;
    // 1 from before, plus 10 from Run, plus 1 from ExitInstance.
    EXPECT_EQ(app.CommandLineMain(), 12);

    // Posted before WinMain starts its loop, which then executes it and ends. The code goes from
    // 12 to 22 here and to 23 on exit. If WinMain called Run itself, it would be 33.
    platform::RunLoop::Post([&] {
        app.Run();
        platform::RunLoop::SetQuitting(true);
    });
    EXPECT_EQ(app.WinMain(100, 0, 1), 23);
    // The flag outlives this test, and a later loop in the same process would end at once.
    platform::RunLoop::SetQuitting(false);
}

TEST(KXOs, NamesTheVersions)
{
    struct Case
    {
        int major, minor, code;
        const wchar_t* name;
    };
    // The first and fourth entries lie just outside the known range of 10.x, on either side of it.
    for (const Case& system : {Case{10, 5, 0, L"Unknown OS"},
                               {10, 6, 2000, L"Mac OS X 10.6 Snow Leopard"},
                               {10, 15, 2009, L"Mac OS X 10.15 Catalina"},
                               {10, 16, 0, L"Unknown OS"},
                               {11, 4, 2010, L"Mac OS X 11.4 Big Sur (Intel)"},
                               {12, 1, 2011, L"Mac OS X 12.1"}})
    {
        const KXOs os(system.major, system.minor);
        EXPECT_EQ(os.m_nVersion, system.code);
        EXPECT_EQ(os.m_strName, system.name);
    }
    EXPECT_EQ(KXOs::s_Get()->m_nVersion, KXOs::kUnknown);
}

TEST(CWebBrowserHelper, HandsTheAddressOverAsOneArgument)
{
    const test::TempFolder folder;
    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    const std::string path = getenv("PATH");
    setenv("PATH", folder.Path().c_str(), 1);
    EXPECT_FALSE(CWebBrowserHelper::GotoURL(L"example.org"));

    // The script ends every argument with a bar, so an address that was split would show more than
    // one. It inherits PATH, which here is the output folder, and gets by with the shell's
    // built-in printf since no other program can be found.
    test::WriteFile(folder / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$PATH/opened\"\n");
    chmod((folder / "xdg-open").c_str(), 0700);
    // Contains "://" but would reach the program as an option, so it must be refused.
    EXPECT_FALSE(CWebBrowserHelper::GotoURL(L"--option=://"));
    for (const auto& [address, opened] :
         {std::pair{L"example.org", "http://example.org|"}, {L"https://a/b c;$(d)'\"", "https://a/b c;$(d)'\"|"}})
    {
        EXPECT_TRUE(CWebBrowserHelper::GotoURL(address));
        const std::string expected = opened;
        // The script may still be running, and the file of the previous round may still be there,
        // so this waits for the content and not just for the file.
        EXPECT_TRUE(test::WaitUntil(
            [&] { return test::Exists(folder / "opened") && test::ReadFile(folder / "opened") == expected; }));
    }
    setenv("PATH", path.c_str(), 1);
}

TEST(Platform, FixedBuffersAreAlwaysTerminated)
{
    wchar_t buffer[] = L"XXXXX";
    // A size of 4 leaves room for three characters and the terminator. The X behind them must stay
    // untouched; the last 0 is the literal's own.
    CopyStringToFixedBuffer(buffer, L"abcdef", 4);
    EXPECT_THAT(buffer, testing::ElementsAre(L'a', L'b', L'c', 0, L'X', 0));
}

TEST(KXRandom, GeneratorsDifferAndFollowTheirSeed)
{
    EXPECT_NE(KXRandom().m_nState, KXRandom().m_nState);
    // The first draw supplies the upper 15 bits and the second the lower: 41 * 32768 + 18467 =
    // 1361955.
    EXPECT_EQ(KXRandom(1).Get30Bits(), 41u << 15 | 18467u);
}

#ifdef __x86_64__
TEST(KXCpu, AgreesWithTheCompiler)
{
    const auto has = [](int flag) { return (KXCpu::GetFlags() & flag) != 0; };
    // These hold on any x86-64 processor. The flags below depend on the machine, so they are
    // compared with what the compiler's runtime finds.
    EXPECT_TRUE(has(KXCpu::FLAG_COMPUTED) && has(KXCpu::FLAG_SSE2) && has(KXCpu::FLAG_64_BIT));
    EXPECT_EQ(has(KXCpu::FLAG_SSSE3), __builtin_cpu_supports("ssse3") != 0);
    EXPECT_EQ(has(KXCpu::FLAG_SSE42), __builtin_cpu_supports("sse4.2") != 0);
    EXPECT_EQ(has(KXCpu::FLAG_SSE4A), __builtin_cpu_supports("sse4a") != 0);
}
#endif

} // namespace
