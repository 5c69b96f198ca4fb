#include "core/files/CFileLoader.h"
#include "core/files/CZLibHelper.h"
#include "core/files/KXFileSystem.h"
#include "core/services/CKXSharedToolsHelper.h"
#include "core/services/IKXTools.h"
#include "tests/core/files/FilesTest.h"
#include "tests/support/Access.h"
#include "tests/support/HttpServer.h"

#include <algorithm>
#include <future>
#include <random>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using test::HttpRequest;
using test::HttpResponse;
using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

constexpr const char* kFailed = "failed";

std::string Noise(size_t size)
{
    std::minstd_rand random;
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>('a' + random() % 26);
    return bytes;
}

std::string Gzip(const std::string& bytes)
{
    return test::Output({"gzip", "-c"}, bytes);
}

// Stands in for the tools library while it lives: it records wait messages, and can press their cancel button.
class WaitMessages : public IKXTools, public IKXMessageBoxHelper
{
public:
    WaitMessages() { g_KXSharedToolsHelper.SetOwnTools(this); }
    ~WaitMessages() override { g_KXSharedToolsHelper.SetOwnTools(m_pRealTools); }

    std::vector<std::string> m_aryUpdates;
    bool m_bPressCancel = false;

private:
    struct Message : IKXWaitMessage
    {
        Message(WaitMessages& owner, IKXWaitMessageCallback& callback) : owner(owner), callback(callback) {}

        void Update(const wchar_t* text, const wchar_t*, double percent) override
        {
            owner.m_aryUpdates.push_back(KXFormatString(L"%s %d", text, static_cast<int>(percent)).ToUTF8());
            if (owner.m_bPressCancel)
                callback.KXWaitMessage_Cancel();
        }

        WaitMessages& owner;
        IKXWaitMessageCallback& callback;
    };

    IKXMessageBoxHelper* GetMessageBoxHelper(bool) override { return this; }
    IKXWaitMessage* CreateWaitMessage(const wchar_t*, int, NSWindow*, bool, IKXWaitMessageCallback* callback) override
    {
        return new Message(*this, *callback);
    }

    int ShowMessageBox(KXMessageBoxDescriptor*, bool) override { return 0; }
    KXXString SelectFolder(NSWindow*, const wchar_t*, const wchar_t*, bool) override { return {}; }
    KXXString SelectFile(NSWindow*, const wchar_t*, const wchar_t*, int, const wchar_t*) override { return {}; }
    KXXString SelectFileName(NSWindow*, const wchar_t*, const wchar_t*, const wchar_t*) override { return {}; }
    void PrepareMessageBox(KXMessageBoxDescriptor*, int, bool, bool) override {}

    void Initialize(bool, HINSTANCE) override {}
    void Uninitialize(bool, HINSTANCE) override {}
    void OnModuleExit(HINSTANCE) override {}
    void OnProductInfoLoaded(int) override {}
    IStringHelper* GetStringHelper(bool) override { return nullptr; }
    IGlobalLockManager* GetGlobalLockManager(bool) override { return nullptr; }
    IKXTranslator* GetTranslator(bool) override { return nullptr; }
    IKXSkinning* GetSkinning(bool) override { return nullptr; }
    IKXProductInfo* GetProductInfo(bool) override { return nullptr; }
    ILogManager* GetLogManager(bool) override { return nullptr; }
    IKXSmallIconHelper* GetSmallIconHelper(bool) override { return nullptr; }
    IMainThreadMessageManager* GetMainThreadMessageManager(bool) override { return nullptr; }
    IKXDateTimeHelper* GetDateTimeHelper(bool) override { return nullptr; }
    IKXFileSystemManager* GetFileSystemManager(bool) override { return nullptr; }
    IKXUI* GetUI(bool) override { return nullptr; }
    IOptionsHelper* CreateOptionsHelper(const wchar_t*, bool) override { return nullptr; }
    IKXZLib* CreateZLib() override { return nullptr; }
    IKXArchive* CreateLibArchive() override { return nullptr; }
    void UpdateOptionsHelperTokenReplacer() override {}
    std::vector<NSWindow*>& GetNativeWindows() override { return m_pRealTools->GetNativeWindows(); }
    void AddNativeWindow(NSWindow*) override {}
    KXXString GetSettingsProblem() override { return {}; }

    IKXTools* const m_pRealTools = GetKXTools();
};

class FileLoader : public FilesTest
{
protected:
    template <class Answer = HttpResponse>
    KXString Serve(Answer answer)
    {
        return KXString(m_Server.Serve("/" + std::to_string(m_nPaths++), answer));
    }

    std::string LoadBuffer(const KXString& source)
    {
        KXBuffer buffer(1);
        if (m_Loader.LoadBuffer(source, buffer))
            return {buffer.begin(), buffer.end()};
        EXPECT_TRUE(buffer.IsEmpty());
        return kFailed;
    }

    std::string LoadFile(const KXString& source, FILE_LOADER_FILE_EXISTS_MODES mode = FILE_LOADER_FILE_EXISTS_OVERWRITE)
    {
        KXFilename target(Path("target"));
        if (m_Loader.LoadFile(source, target, mode))
            return test::ReadFile(target.GetFilename().ToUTF8());
        EXPECT_TRUE(target.IsEmpty());
        return kFailed;
    }

    const std::string m_strContent = Noise(200'000);
    test::HttpServer m_Server;
    int m_nPaths = 0;
    CFileLoader m_Loader;
};

} // namespace

TEST_F(FileLoader, LoadsWholeAnswersAndFailsOnAnythingLess)
{
    const std::string packed = Gzip(m_strContent);
    const std::vector<std::string> gzip = {"Content-Encoding: GZip"};
    const std::pair<HttpResponse, bool> cases[] = {
        {{.body = m_strContent}, true},
        {{.body = m_strContent, .chunked = true}, true},
        {{.headers = gzip, .body = packed}, true},
        {test::Redirect(m_Server.Serve("/moved", {.body = m_strContent})), true},
        {{.status = 404, .body = m_strContent}, false},
        {{.status = 304}, false},
        {{.body = m_strContent, .cutAfter = 100'000}, false},
        {{.body = m_strContent, .chunked = true, .cutAfter = 100'000}, false},
        {{.headers = gzip, .body = packed.substr(0, packed.size() / 2)}, false},
    };
    for (const auto& [response, loads] : cases)
    {
        const KXString url = Serve(response);
        EXPECT_TRUE(LoadBuffer(url) == (loads ? m_strContent : kFailed)) << url;
        EXPECT_TRUE(LoadFile(url) == (loads ? m_strContent : kFailed)) << url;
        EXPECT_EQ(m_Folder.List().size(), loads ? 1u : 0u) << url;
        unlink((m_Folder / "target").c_str());
    }
}

TEST_F(FileLoader, KeepsToTheMaximumLength)
{
    const KXString file = Write("file", m_strContent);
    const long long size = m_strContent.size();
    for (const auto& [source, allowReader] : {std::pair{file, true},
                                              {file, false},
                                              {Serve({.body = m_strContent}), true},
                                              {Serve({.body = m_strContent, .chunked = true}), true}})
    {
        m_Loader.SetAllowReader(allowReader);
        m_Loader.SetMaximumLength(10, /*failWhenLonger=*/false);
        EXPECT_EQ(LoadBuffer(source), m_strContent.substr(0, 10));
        m_Loader.SetMaximumLength(size - 1, /*failWhenLonger=*/true);
        EXPECT_TRUE(LoadBuffer(source) == kFailed) << source;
        m_Loader.SetMaximumLength(size, /*failWhenLonger=*/true);
        EXPECT_TRUE(LoadBuffer(source) == m_strContent) << source;
        EXPECT_EQ(LoadBuffer(Path()), kFailed);
    }
}

TEST_F(FileLoader, SendsParametersOnceAndKeepsTheAnswer)
{
    const KXString url = Serve({.headers = {"Content-Location: wrong", "location:   right  "}, .body = "x"});
    m_Loader.SetDownloadParameters(nullptr, std::string("<query/>").c_str(), 8, /*copy=*/true);
    m_Loader.AddDownloadParametersRequestHeader(L"X-Extra", L"1");
    EXPECT_EQ(LoadBuffer(url), "x");
    EXPECT_EQ(LoadBuffer(url), "x");
    EXPECT_EQ(m_Loader.GetResponseHeader(L"Location"), L"right");
    EXPECT_EQ(m_Loader.GetStatusCode(), L"200");

    std::vector<std::string> seen;
    for (const HttpRequest& request : m_Server.Requests())
        seen.push_back(request.method + " " + request.Header("accept-encoding") + " " + request.Header("content-type") +
                       " " + request.Header("x-extra") + " " + request.body);
    EXPECT_THAT(seen, ElementsAre("POST gzip text/xml 1 <query/>", "GET gzip   "));

    m_Loader.SetAllowInternet(false);
    EXPECT_EQ(LoadBuffer(url), kFailed);
    EXPECT_EQ(m_Loader.GetStatusCode(), L"");
}

TEST_F(FileLoader, NeverHarmsAFileItHasNoReasonToWrite)
{
    const KXString target = Write("target", "mine");
    EXPECT_EQ(LoadFile(Path("missing")), kFailed);
    EXPECT_EQ(LoadFile(target), "mine");
    EXPECT_EQ(LoadFile(Write("source", "theirs"), FILE_LOADER_FILE_EXISTS_RENAME), "theirs");
    EXPECT_EQ(Read("target"), "mine");
    EXPECT_EQ(Read("target (1)"), "theirs");

    ASSERT_EQ(symlink("/dev/full", (m_Folder / "full").c_str()), 0);
    KXFilename full(Path("full"));
    EXPECT_FALSE(m_Loader.LoadFile(target, full));
}

TEST_F(FileLoader, AppendsOnlyWhatReallyFollowsThePartialTarget)
{
    const std::string content = "0123456789";
    const auto honours = [&](const HttpRequest& request) { return test::Ranged(request, content); };
    const auto misplaces = [&](HttpRequest request) {
        if (!request.Header("range").empty())
            request.headers["range"] = "bytes=1-";
        return test::Ranged(request, content);
    };
    const auto stopsShort = [&](const HttpRequest& request) -> HttpResponse {
        if (request.Header("range") != "bytes=4-")
            return honours(request);
        return {.status = 206, .headers = {"Content-Range: bytes 4-6/10"}, .body = "456"};
    };
    for (const auto& [source, resumes] : {std::pair{Write("source", content), true},
                                          {Serve(honours), true},
                                          {Serve({.body = content}), false},
                                          {Serve(misplaces), false},
                                          {Serve(stopsShort), false}})
    {
        const std::pair<std::string, std::string> cases[] = {{"abcd", resumes ? "abcd456789" : content},
                                                             {"", content},
                                                             {"as long as", "as long as"},
                                                             {"longer than the source", content}};
        for (const auto& [before, after] : cases)
        {
            Write("target", before);
            EXPECT_EQ(LoadFile(source, FILE_LOADER_FILE_EXISTS_RESUME), after) << source;
        }
    }
}

TEST_F(FileLoader, NeverJoinsPiecesOfDifferentEncodings)
{
    const std::string packed = Gzip(m_strContent);
    for (const bool serverPacks : {false, true})
    {
        const KXString url = Serve([&, serverPacks](const HttpRequest& request) {
            HttpResponse response = test::Ranged(request, serverPacks ? packed : m_strContent);
            if (serverPacks)
                response.headers.push_back("Content-Encoding: gzip");
            return response;
        });
        for (const bool targetPacked : {false, true})
        {
            Write("target", (targetPacked ? packed : m_strContent).substr(0, 1000));
            EXPECT_TRUE(LoadFile(url, FILE_LOADER_FILE_EXISTS_RESUME) == m_strContent) << serverPacks << targetPacked;
            EXPECT_EQ(m_Server.Requests().back().Header("range"), serverPacks == targetPacked ? "bytes=1000-" : "");
        }
    }
}

TEST_F(FileLoader, KeepsABrokenDownloadOnlyWhenAsked)
{
    const KXString url = Serve({.body = "0123456789", .cutAfter = 4});
    EXPECT_EQ(LoadFile(url, FILE_LOADER_FILE_EXISTS_RESUME), kFailed);
    EXPECT_THAT(m_Folder.List(), IsEmpty());
    EXPECT_EQ(LoadFile(url, FILE_LOADER_FILE_EXISTS_RESUME_KEEP), kFailed);
    EXPECT_EQ(Read("target"), "0123");
}

TEST_F(FileLoader, LoadsOnlyANewerSourceWhateverTheZone)
{
    setenv("TZ", "JST-9", 1);
    tzset();
    const std::string stamp = "Sun, 4 Jul 2021 13:05:09 GMT";
    const std::pair<HttpResponse, const char*> cases[] = {
        {{.headers = {"Last-Modified: " + stamp}, .body = "new"}, "old"},
        {{.headers = {"Last-Modified: " + stamp}, .body = "longer"}, "longer"},
        {{.headers = {"Last-Modified: Sun, 04 Jul 2021 13:05:10 GMT"}, .body = "new"}, "new"},
        {{.status = 500}, kFailed},
        {{.status = 304}, "old"},
    };
    for (const auto& [response, result] : cases)
    {
        const utimbuf times = {1625403909, 1625403909};
        utime(KXStringUTF8(Write("target", "old")), &times);
        EXPECT_EQ(LoadFile(Serve(response), FILE_LOADER_FILE_EXISTS_IF_NEWER), result);
        EXPECT_EQ(m_Server.Requests().back().Header("if-modified-since"), stamp);
    }
    EXPECT_EQ(LoadFile(L"", FILE_LOADER_FILE_EXISTS_IF_NEWER), kFailed);
}

// The file that a load would refresh stays as it was until the new one is whole.
TEST_F(FileLoader, AFailedLoadLeavesTheFileItWouldReplace)
{
    const std::string newer = "Last-Modified: Sun, 04 Jul 2021 13:05:10 GMT";
    const std::pair<HttpResponse, const char*> cases[] = {
        {{.headers = {newer}, .body = m_strContent, .cutAfter = m_strContent.size() / 2}, kFailed},
        {{.headers = {newer, "Content-Encoding: gzip"}, .body = "not packed"}, kFailed},
        {{.headers = {newer}, .body = "new"}, "new"},
    };
    for (const FILE_LOADER_FILE_EXISTS_MODES mode :
         {FILE_LOADER_FILE_EXISTS_OVERWRITE, FILE_LOADER_FILE_EXISTS_IF_NEWER})
    {
        for (const auto& [response, result] : cases)
        {
            const utimbuf times = {1625403909, 1625403909};
            utime(KXStringUTF8(Write("target", "old")), &times);
            EXPECT_EQ(LoadFile(Serve(response), mode), result) << mode;
            EXPECT_EQ(Read("target"), result == kFailed ? "old" : result) << mode;
            EXPECT_THAT(m_Folder.List(), ElementsAre("target"));
        }
    }
}

// A file that may be written, in a folder that takes no new file, is refreshed in its place.
TEST_F(FileLoader, AFailedLoadInAClosedFolderPutsTheOldContentBack)
{
    const std::pair<HttpResponse, const char*> cases[] = {
        {{.body = m_strContent, .cutAfter = m_strContent.size() / 2}, kFailed},
        {{.headers = {"Content-Encoding: gzip"}, .body = "not packed"}, kFailed},
        {{.body = "new"}, "new"},
    };
    for (const auto& [response, result] : cases)
    {
        Write("target", "old");
        chmod(m_Folder.Path().c_str(), 0555);
        std::string loaded;
        {
            const test::PermissionsHeld held;
            loaded = LoadFile(Serve(response));
        }
        chmod(m_Folder.Path().c_str(), 0755);
        EXPECT_EQ(loaded, result);
        EXPECT_EQ(Read("target"), result == kFailed ? "old" : result);
        EXPECT_THAT(m_Folder.List(), ElementsAre("target"));
        EXPECT_THAT(test::ListFolder(KXFileSystem::GetDirectoryTempKX().ToUTF8()), IsEmpty());
    }
}

TEST_F(FileLoader, ATokenCancelsFromAnotherThread)
{
    CCancelHelper token;
    m_Loader.SetCancel(&token);
    for (const bool silent : {true, false})
    {
        token.SetCancel(false);
        const KXString url = Serve({.body = m_strContent, .cutAfter = 100, .stall = true, .silent = silent});
        auto load = std::async(std::launch::async, [&] { return LoadFile(url); });
        EXPECT_TRUE(test::WaitUntil([&] { return silent ? !m_Server.Requests().empty() : Exists("target"); }));
        token.SetCancel(true);
        EXPECT_EQ(load.wait_for(std::chrono::seconds(15)), std::future_status::ready) << "Ended by the time-out";
        EXPECT_EQ(load.get(), kFailed);
        EXPECT_THAT(m_Folder.List(), IsEmpty());
    }

    EXPECT_EQ(LoadFile(Write("source")), kFailed);
    EXPECT_TRUE(token.GetCancel());
    m_Loader.SetCancel(nullptr);
    m_Loader.Cancel(true);
    EXPECT_EQ(LoadFile(Path("source")), "content");
}

TEST_F(FileLoader, ShowsProgressInAWaitMessageThatCancels)
{
    WaitMessages messages;
    const std::string content(96 << 10, 'x');
    m_Loader.SetProgressUI(/*show=*/true, 0, /*cancellable=*/true, {}, /*titleOnly=*/false, L"Working...");
    EXPECT_TRUE(LoadBuffer(Serve({.body = content})) == content);

    m_Loader.SetProgressUI(/*show=*/true, 0, /*cancellable=*/true, L"100%", /*titleOnly=*/true, L"Working...");
    messages.m_bPressCancel = true;
    EXPECT_TRUE(LoadBuffer(Serve({.body = content, .chunked = true})) == kFailed);
    EXPECT_THAT(messages.m_aryUpdates,
                ElementsAre("Downloading 'Internet resource'  (64 KB of 96 KB) 66",
                            "Downloading 'Internet resource'  (96 KB of 96 KB) 100", "100%  (64 KB) 0"));
}

TEST_F(FileLoader, HttpsIsVerifiedAndCanBeDemandedOfRedirects)
{
    const test::HttpsFront secure(m_Server);
    const KXString plain(m_Server.Serve("/file", {.body = "x"}));
    m_Server.Serve("/up", test::Redirect(secure.Url("/file")));
    m_Server.Serve("/down", test::Redirect(plain.ToUTF8()));
    EXPECT_EQ(LoadBuffer(KXString(secure.Url("/file"))), kFailed);

    secure.Trust();
    EXPECT_EQ(LoadBuffer(KXString(secure.Url("/down"))), "x");
    EXPECT_EQ(m_Loader.GetLocation(), plain);
    m_Loader.SetHttpsOnly(true);
    EXPECT_EQ(LoadBuffer(KXString(secure.Url("/up"))), "x");
    EXPECT_EQ(LoadBuffer(KXString(secure.Url("/down"))), kFailed);
    EXPECT_EQ(LoadBuffer(plain), kFailed);
    EXPECT_EQ(LoadBuffer(Write("local")), "content");
}

TEST_F(FileLoader, DecompressingChangesTheDestinationOnlyOnSuccess)
{
    CZLibHelper zlib;
    const std::string packed = Gzip(m_strContent);
    const std::string cut = packed.substr(0, packed.size() - 1);
    const std::atomic<bool> cancel = true;
    Write("a.tmp", "mine");
    EXPECT_FALSE(zlib.DecompressFile(Write("a", cut), {}, nullptr));
    EXPECT_TRUE(Read("a") == cut);
    EXPECT_FALSE(zlib.DecompressFile(Write("a", packed), {}, &cancel));
    EXPECT_TRUE(zlib.DecompressFile(Path("a"), {}, nullptr));
    EXPECT_TRUE(Read("a") == m_strContent);
    EXPECT_THAT(m_Folder.List(), ElementsAre("a", "a.tmp"));
    EXPECT_EQ(Read("a.tmp"), "mine");
}

// The source is read to its end and let go before its decompressed form takes its name.
TEST_F(FileLoader, DecompressingInPlaceClosesTheSourceBeforeTheReplace)
{
    CZLibHelper zlib;
    const KXString source = Write("a", Gzip(m_strContent));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (m_Folder / "a").c_str(), IN_CLOSE | IN_ATTRIB), 0);
    ASSERT_TRUE(zlib.DecompressFile(source, {}, nullptr));
    EXPECT_TRUE(Read("a") == m_strContent);

    std::vector<uint32_t> events;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t bytes = 0; (bytes = read(watch, buffer, sizeof buffer)) > 0;)
    {
        for (ssize_t at = 0; at < bytes;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            events.push_back(event->mask & (IN_CLOSE | IN_ATTRIB));
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    // The source is the old file's first reader, and lets go of it before the old file loses its name. The replace may
    // hold the old file through the rename for its own look.
    const auto unnamed = std::ranges::find(events, uint32_t{IN_ATTRIB});
    ASSERT_NE(unnamed, events.end());
    EXPECT_LT(std::ranges::find(events, uint32_t{IN_CLOSE_NOWRITE}) - events.begin(), unnamed - events.begin());
}
