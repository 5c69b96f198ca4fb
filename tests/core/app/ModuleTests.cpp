/*
 * Loads a plug-in module into this process and checks how it shares services, options and the
 * process information block with its surroundings. Some tests play a foreign program that knows
 * nothing of the core, others set up a test::Host first, and others go without the service library
 * to see the fallbacks. Most control passes through the functions that the module exports: attach,
 * ask for the missing services, detach, unload. What must be left afterwards, or gone, is checked
 * through the dynamic loader and /dev/shm.
 */
#include "core/app/CLogHelper.h"
#include "core/app/COptionsHelper.h"
#include "core/app/CProcessInfo.h"
#include "core/app/HostHelpers.h"
#include "core/app/KXProcess.h"
#include "core/services/CKXSharedToolsHelper.h"
#include "core/services/IKXApps.h"
#include "core/services/IKXMessageBoxHelper.h"
#include "core/services/IKXProductInfo.h"
#include "core/services/IKXTools.h"
#include "core/services/ILogManager.h"
#include "core/threads/KXGlobalSingleLock.h"
#include "platform/RunLoop.h"
#include "tests/support/Files.h"
#include "tests/support/Host.h"

#include <bit>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <malloc.h>
#include <thread>

using testing::HasSubstr;
using testing::StartsWith;

namespace
{

const KXString kModule(TEST_MODULE);

// RTLD_NOLOAD yields a handle only for a library that is already loaded, so asking doesn't load
// it. A handle that was found counts as one more use and must be closed, or the check itself would
// keep the library mapped.
bool GetIsMapped(const std::string& path)
{
    void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    return library && dlclose(library) == 0;
}

// Spells out the block's name instead of asking CProcessInfo for it, so a change of the name shows
// up here.
bool GetBlockExists()
{
    return test::Exists("/dev/shm/Orvane Process v27 (" + std::to_string(getpid()) + ")");
}

// A pointer to a virtual function holds its offset in the table, on some processors plus 1.
template <class Operation>
int GetPosition(Operation operation)
{
    // The first of the two words is the offset in bytes. Dividing by the pointer size also drops
    // the extra 1: with 8-byte pointers, 24 and 25 both give 3.
    return static_cast<int>(std::bit_cast<std::array<uintptr_t, 2>>(operation)[0] / sizeof(void*));
}

TEST(Module, LoadedByAForeignProgramReachesEveryServiceAndLeavesNothingBehind)
{
    KXSharedMemory::s_Remove(CProcessInfo::s_GetBlockName());
    // Anything that survives an unload would meet the next load, so one round is not enough.
    for (int round = 0; round < 3; ++round)
    {
        void* module = dlopen(TEST_MODULE, RTLD_NOW);
        ASSERT_TRUE(module) << dlerror();
        // Must come before Attach, which loads the services from this folder. A foreign program
        // has no setting of its own that would lead there.
        reinterpret_cast<void (*)(const char*)>(dlsym(module, "UseLibrariesIn"))(test::BuiltPath().c_str());
        ASSERT_EQ(reinterpret_cast<int (*)(HINSTANCE)>(dlsym(module, "Attach"))(7), 1);
        EXPECT_TRUE(GetBlockExists());

        std::string missing;
        // The names of the missing services are appended to a string of this program, so a failure
        // says which ones they are.
        reinterpret_cast<void (*)(std::string*)>(dlsym(module, "GetMissingServices"))(&missing);
        EXPECT_EQ(missing, "");
        // The module has created its archive and other objects by now, and that alone must not
        // pull in these libraries.
        EXPECT_FALSE(GetIsMapped("libarchive.so.13") || GetIsMapped("libcurl.so.4") || GetIsMapped("libcairo.so.2"));

        // Has to happen while the module's code is still mapped, hence before dlclose.
        reinterpret_cast<int (*)()>(dlsym(module, "Detach"))();
        dlclose(module);
        // dlclose only gives up one use. The module stays mapped if something else still holds it.
        EXPECT_FALSE(GetIsMapped(TEST_MODULE));
        EXPECT_FALSE(GetBlockExists());
        // A task left in the loop would call into code that is no longer there.
        EXPECT_FALSE(platform::RunLoop::RunOnce(0));
    }
}

TEST(Module, SharesTheHostsBlockAndServicesAndLeavesThemStanding)
{
    const test::Host host;
    HINSTANCE previous = KXApp::s_pApp->GetInstanceHandle();
    EXPECT_EQ(previous, 100);

    KXLoadLibrary library;
    // Nothing is loaded yet, so there is no function to find.
    EXPECT_FALSE(library.GetProcAddress("Attach"));
    for (int round = 0; round < 2; ++round)
    {
        // In the second round the object still holds the module from the first, and loading again
        // must work from that state.
        ASSERT_TRUE(library.Load(kModule));
        const HINSTANCE instance = reinterpret_cast<HINSTANCE (*)()>(library.GetProcAddress(L"GetInstance"))();
        // The exchange stores the new handle and returns the one before, so every load is compared
        // with its predecessor, starting with the 100 of the host.
        EXPECT_GT(instance, std::exchange(previous, instance));
        std::string missing;
        library.GetFunction<void(std::string*)>("GetMissingServices")(&missing);
        EXPECT_EQ(missing, "");
    }
    library.Unload();
    EXPECT_FALSE(GetIsMapped(TEST_MODULE));
    // The host still uses the block, so the module's unloading must not take it away.
    EXPECT_TRUE(GetBlockExists());
    // GetMissingServices stored this option from within the module. It is still readable because
    // the host's services keep it.
    EXPECT_EQ(COptionsHelper(L"Module").Get(L"Loaded", 0), 1);
}

// A line is a format also when it takes no argument, so "%%" is one sign in every form.
TEST(Logging, EveryFormFormatsItsLine)
{
    const test::Host host;
    // Switches on the category that the lines below use.
    GetLogManager()->SetCategories(LOG_CATEGORY_CORE);
    testing::internal::CaptureStderr();
    const CLogHelper log(LOG_CATEGORY_CORE, "Percent");
    log.Log("narrow 100%% done");
    log.Log(L"wide 100%% done");
    log.Log("argument %d%% done", 100);
    CLogHelper::Log(LOG_CATEGORY_CORE, L"Static", L"static 100%% done");
    const std::string lines = testing::internal::GetCapturedStderr();
    // Only the word in front differs, so one pattern covers the narrow, wide, argument and static
    // forms.
    for (const char* line : {"narrow", "wide", "argument", "static"})
        EXPECT_THAT(lines, HasSubstr(std::string(line) + " 100% done\n"));
    EXPECT_THAT(lines, testing::Not(HasSubstr("%%")));
}

// A sanitizer has its own heap and no string cache, and finds a leak by itself.
TEST(Module, AHundredLoadsAndUnloadsDoNotGrowTheHeap)
{
    const test::Host host;
    const auto getBytesInUseAfterLoads = [](int count) {
        while (count-- > 0)
        {
            // Declared outside the temporary library object, so the string outlives the module
            // that filled it.
            std::string missing;
            // The temporary lives to the end of the statement: the module is loaded, called and
            // unloaded in this one line.
            KXLoadLibrary(kModule).GetFunction<void(std::string*)>("GetMissingServices")(&missing);
        }
        // Signed, because the difference taken below can be negative.
        return static_cast<int64_t>(mallinfo2().uordblks);
    };
    // The first loads fill caches that are kept, so measuring starts after 20 of them.
    const int64_t settled = getBytesInUseAfterLoads(20);
    // 64 KiB over 100 loads allows about 655 bytes for each, so a larger leak per load shows.
    EXPECT_LT(getBytesInUseAfterLoads(100) - settled, 64 << 10);
}

TEST(Module, AFailedLoadIsReportedAndUsesUpAHandle)
{
    CProcessInfo* process = CreateProcessInfo();
    KXLoadLibrary library;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(library.Load(L""));
    // The %d must come out as it stands, which shows that the path isn't used as a format.
    EXPECT_FALSE(library.Load(L"/no/such %d.dylib"));
    // The expression has to match the whole output, so the empty name above must have printed
    // nothing.
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::MatchesRegex("\n\nERROR in KXLoadLibrary: errno=[0-9]+, file=/no/such %d.dylib\n\n"));
    // The two failed loads together have used up one handle, 100.
    EXPECT_EQ(process->GetDynamicLibraryInstanceHandle(), 101);
}

TEST(Services, TheLastDetachUnloads)
{
    const test::Host host;
    // The host has attached already. A second attach succeeds and is counted, but the handle stays
    // 100 and doesn't become 555.
    EXPECT_EQ(KXApp::s_pApp->DllMain(555, DLL_PROCESS_ATTACH, nullptr), 1);
    EXPECT_EQ(KXApp::s_pApp->GetInstanceHandle(), 100);
    // The first of two detaches, so the services must remain. The next one removes them.
    KXApp::s_pApp->DllMain(0, DLL_PROCESS_DETACH, nullptr);
    EXPECT_TRUE(GetStringHelper());
    KXApp::s_pApp->DllMain(0, DLL_PROCESS_DETACH, nullptr);
    EXPECT_FALSE(GetStringHelper());
}

TEST(Services, AnAbsoluteFolderIsUsedAsItStandsAndLoadedOnceByRacingThreads)
{
    // Makes the usual folder useless, so a later success can only come from the folder passed in.
    // The failed attempt below must not prevent that.
    CreateProcessInfo()->SetSharedLibraryPath(L"/no/such/folder");
    const KXString folder(test::BuiltPath());
    EXPECT_FALSE(GetProductInfo());
    {
        // The threads are joined at the end of this block, so none of them still uses the services
        // when they are unloaded.
        std::vector<std::jthread> threads;
        for (int index = 0; index < 4; ++index)
            threads.emplace_back([&] { EXPECT_TRUE(GetKXTools(/*load=*/true, folder) && GetProductInfo()); });
    }
    g_KXSharedToolsHelper.UnloadKXSharedLibs(/*shutdown=*/true);
    // With load set to false this only looks, and must not bring the library back.
    EXPECT_FALSE(GetKXTools(/*load=*/false));
}

TEST(Services, WithoutTheHostAttachFailsAndEverythingElseFallsBack)
{
    const test::TempFolder empty;
    // An empty folder stands for an installation without the service library.
    CreateProcessInfo()->SetSharedLibraryPath(KXString(empty.Path()));

    KXDllApp app;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.DllMain(1, DLL_PROCESS_ATTACH, nullptr), 0);
    EXPECT_EQ(app.DllMain(1, DLL_PROCESS_ATTACH, nullptr), 1);
    // There is no log manager and no message box helper now, so this line and the message below
    // must vanish without a crash.
    CLogHelper(LOG_CATEGORY_CORE, "Test", /*logStartAndFinish=*/true).Log("dropped");
    IMB(L"dropped", L"");
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_THAT(report, StartsWith("The following module has failed to load:\r\n"));
    EXPECT_THAT(report, HasSubstr("core_app_tests\r\n\r\nIt has reported the following error:\r\n\r\n"
                                  "Failed to load KXTools\r\n\r\nPlease reinstall"));
    EXPECT_THAT(report, testing::Not(HasSubstr("dropped")));
    // Runs in a child process, so the exit doesn't end the test program.
    EXPECT_EXIT(LoadProductInfo({}, false, /*exitOnFailure=*/true, false, nullptr, 0), testing::ExitedWithCode(1), "");

    COptionsHelper options(L"Key");
    KXStringArray names;
    names.Add(L"old");
    EXPECT_FALSE(options.GetIsValid() || options.Set(L"n", 1) || options.DeleteAll() || options.GetChildren(names));
    // The array held "old" before, and it is emptied even though there are no children to list.
    EXPECT_EQ(names.GetCount(), 0);
    EXPECT_EQ(options.Get(L"n", 7), 7);
    EXPECT_EQ(options.Get(L"n", KXString(L"default")), L"default");
    // Nothing to store in and nothing to tell: a dialog that stores on OK closes as it would with a store.
    EXPECT_EQ(options.TryTransact([&] { return options.Set(L"n", 1) != 0; }), L"");

    EXPECT_FALSE(CreateZLib() || CreateKXImage() || GetFontManager() || CreateGenericReader(L"/dev/null") ||
                 CreateKXAudioPlayerFormatConverter() || GetKXUI() || CArchiveHelper::UnpackFile(L"a", L"b"));
    EXPECT_FALSE(KXGlobalSingleLock(L"Lock", 0, 1).m_bLocked);
    EXPECT_EQ(GetProductInfoDependencyURL(L"a", L"1", L".zip"), L"");
    // With labelAloneForOne the number is left out for 1 only; 0 keeps its number and takes the
    // plural ending.
    EXPECT_EQ(GetNumberWithLabel(1, L"match", L"es", /*labelAloneForOne=*/true), L"match");
    EXPECT_EQ(GetNumberWithLabel(1, L"match", L"es"), L"1 match");
    EXPECT_EQ(GetNumberWithLabel(0, L"match", L"es", /*labelAloneForOne=*/true), L"0 matches");
}

TEST(Services, OperationsKeepTheirPositions)
{
    // Modules and host are built separately and call each other by position in the table of
    // virtual functions. Inserting or reordering one would shift those behind it, and an older
    // module would then call the wrong function without any error.
    EXPECT_THAT((std::vector{
                    GetPosition(&IKXTools::OnModuleExit),
                    GetPosition(&IKXTools::GetSmallIconHelper),
                    GetPosition(&IKXTools::GetDateTimeHelper),
                    GetPosition(&IKXTools::GetUI),
                    GetPosition(&IKXTools::CreateOptionsHelper),
                    GetPosition(&IKXTools::CreateLibArchive),
                    GetPosition(&IKXTools::UpdateOptionsHelperTokenReplacer),
                    GetPosition(&IKXTools::AddNativeWindow),
                }),
                testing::ElementsAre(3, 12, 16, 19, 24, 29, 33, 41));
    EXPECT_EQ(GetPosition(&IKXProductInfo::GetApplicationDataFolder), 11);
    EXPECT_EQ(GetPosition(&IKXProductInfo::GetFeature), 21);
    EXPECT_EQ(GetPosition(&IKXProductInfo::GetColor), 30);
    EXPECT_EQ(GetPosition(&IKXImageApp::GetImageCache), 8);
    EXPECT_EQ(GetPosition(&IKXPlayerApp::CreateFormatConverter), 6);
    EXPECT_EQ(GetPosition(&IOptionsHelper::DeleteChild), 12);
    EXPECT_EQ(GetPosition(&IKXMessageBoxHelper::PrepareMessageBox), 14);
}

} // namespace
