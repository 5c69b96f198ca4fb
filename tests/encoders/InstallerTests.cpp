/*
 * Checks how the installer fetches, verifies, unpacks and records helper programs. A local HTTP
 * server offers packages that Zip builds on the spot, the package address option points at it with
 * a digest in the fragment, and GetInstalledFilename is asked for the program with or without
 * leave to install. An empty name means failure. Some tests call the installer directly, others
 * start the command-line program with a PATH that lacks the encoder, and the number of requests
 * the server saw tells whether anything was downloaded.
 */
#include "core/app/COptionsHelper.h"
#include "core/containers/KXBuffer.h"
#include "encoders/installer/DependencyDownloadThread.h"
#include "encoders/installer/DependencyInstaller.h"
#include "tests/encoders/PluginTest.h"
#include "tests/support/Host.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Wave.h"

#include <csignal>
#include <filesystem>
#include <gmock/gmock.h>

using namespace test;
namespace fs = std::filesystem;

namespace
{

constexpr auto kLame = DependencyInstaller::MP3_ENCODER;
// Begins with a slash because it is a server path. Appended to the base folder it gives a double
// slash, which the file system reads as one.
constexpr const char* kPackage = "/mac_mp3_encoder_v3.zip";

// A zip archive of names and contents in turn.
std::string Zip(const Command& entries)
{
    return Python("import io, sys, zipfile\n"
                  "data = io.BytesIO()\n"
                  "with zipfile.ZipFile(data, 'w') as archive:\n"
                  "    for name, content in zip(sys.argv[1::2], sys.argv[2::2]): archive.writestr(name, content)\n"
                  "sys.stdout.buffer.write(data.getvalue())",
                  entries);
}

// Builds the fragment of a package address. sha256sum reads the package from its standard input
// and prints 64 hexadecimal digits ahead of a file name, which is cut off.
std::string Digest(const std::string& package)
{
    return "#sha256=" + Output({"sha256sum"}, package).substr(0, 64);
}

class Installer : public testing::Test
{
protected:
    static void SetAddress(const std::string& address)
    {
        COptionsHelper(L"Properties").Set(L"Package Address", KXString(address));
    }

    static std::string Get(bool install, DependencyInstaller::DEPENDENCIES id = kLame)
    {
        return DependencyInstaller::GetInstalledFilename(id, install).ToFileSystemName();
    }

    // Publishes the package together with its true digest, so an install that fails after this
    // does so for what the package contains.
    void Offer(const std::string& package)
    {
        m_Server.Serve(kPackage, {.body = package});
        SetAddress(m_Server.Url("/") + Digest(package));
    }

    Host m_Host;
    HttpServer m_Server;
    std::string m_strBase = DependencyInstaller::GetInstallBaseDirectory().ToFileSystemName();
    std::string m_strFolder = m_strBase + "mac_mp3_encoder/";
};

// The data folder is the first base and so is set up first; Installer's members look up the
// install folder while they are being constructed and must find it already changed.
struct InstallerNotUTF8 : DataFolderNotUTF8, Installer
{};

} // namespace

TEST_F(Installer, InstallsOnceAndOnlyInItsOwnFolder)
{
    // The stale record names a folder that is not the installer's.
    const TempFolder foreign;
    WriteFile(foreign / "other", "precious");
    DependencyInstaller::RecordInstallation(kLame, KXString(foreign / ""));
    WriteFile(m_strFolder + "old", "old");

    Offer(Zip({"lame", "program"}));
    // Neither the record nor the leftover in the installer's own folder counts as an installation,
    // as the program is in neither.
    EXPECT_EQ(Get(/*install=*/false), "");
    for (const bool install : {true, true, false})
        EXPECT_EQ(Get(install), m_strFolder + "lame");

    EXPECT_EQ(m_Server.Requests().size(), 1u);
    // Zip stores its entries without execute permission, so the installer has to add it.
    EXPECT_EQ(fs::status(m_strFolder + "lame").permissions(), fs::perms{0755});
    EXPECT_EQ(COptionsHelper(L"Dependencies\\mac_mp3_encoder").Get(L"mac_mp3_encoder_v3", L"").ToUTF8(), m_strFolder);
    EXPECT_FALSE(Exists(m_strFolder + "old") || Exists(m_strBase + kPackage));
    EXPECT_EQ(ReadFile(foreign / "other"), "precious");
}

TEST_F(InstallerNotUTF8, InstallsInAFolderWhoseNameIsNotUTF8)
{
    ASSERT_TRUE(m_strBase.starts_with(m_strDataFolder + "/"));
    Offer(Zip({"lame", "program"}));
    EXPECT_EQ(Get(/*install=*/true), m_strFolder + "lame");
    EXPECT_EQ(fs::status(m_strFolder + "lame").permissions(), fs::perms{0755});
}

TEST_F(Installer, TwoProgramsThatRaceDownloadOnce)
{
    // Stands in for the encoder: the empty loop leaves the last argument, the output file, in
    // $last, and the input is copied there. cat needs its full path because PATH holds only the
    // test's folder.
    Offer(Zip({"lame", "#!/bin/sh\nfor last; do :; done; /bin/cat > \"$last\"\n"}));
    const TempFolder folder;
    WriteFile(folder / "in.wav", MakeWave({}, "pcm!"));
    const auto encode = [&](const char* name) {
        return Command{"env", "PATH=" + folder.Path(), BuiltPath("orvane"), "encode", folder / "in.wav", folder / name};
    };
    // Both run before either is waited for. Whichever comes second has to wait for the first one's
    // installation and use it, hence a single request.
    Process first(encode("1.mp3")), second(encode("2.mp3"));
    EXPECT_EQ(first.Wait().status + second.Wait().status, 0);
    EXPECT_EQ(ReadFile(folder / "1.mp3") + ReadFile(folder / "2.mp3"), "pcm!pcm!");
    EXPECT_EQ(m_Server.Requests().size(), 1u);
}

TEST_F(Installer, ASignalEndsAProgramThatWaitsForItsDownload)
{
    m_Server.Serve(kPackage, {.body = "package", .cutAfter = 3, .stall = true});
    SetAddress(m_Server.Url("/") + Digest("package"));
    const TempFolder folder;
    WriteFile(folder / "in.wav", MakeWave({}, "pcm!"));

    // The program ends at once from the signal's handler, leaving its threads as they are, which a thread checker
    // would report as leaked.
    Process run({"env", "PATH=" + folder.Path(), "TSAN_OPTIONS=halt_on_error=1 report_thread_leaks=0",
                 BuiltPath("orvane"), "encode", folder / "in.wav", folder / "out.mp3"});
    // The request shows that the download has begun, so the signal meets a program that is waiting
    // and not one still starting.
    ASSERT_TRUE(WaitUntil([this] { return !m_Server.Requests().empty(); }));
    run.Signal(SIGTERM);
    Outcome outcome = run.Wait();
    EXPECT_EQ(outcome.status, 1);
    // Without a display the wait message shows its text on standard error too, once its delay has passed, which a
    // slow start may reach before or after the signal.
    constexpr std::string_view kWaitText = "Adding required components... MP3 Encoder\n";
    for (size_t at; (at = outcome.err.find(kWaitText)) != std::string::npos;)
        outcome.err.erase(at, kWaitText.size());
    EXPECT_EQ(outcome.err, "orvane: interrupted\n");
    EXPECT_THAT(folder.List(), testing::ElementsAre("in.wav"));
}

TEST_F(Installer, TakesOnlyAPackageThatIsVouchedFor)
{
    const std::string package = Zip({"lame", "program"});
    m_Server.Serve(kPackage, {.body = package});
    m_Server.Serve(std::string("/moved") + kPackage, Redirect(m_Server.Url(kPackage)));
    const HttpsFront https(m_Server);
    WriteFile(m_strFolder + "old", "old");

    const auto expectRefused = [&](const std::string& address) {
        SetAddress(address);
        EXPECT_EQ(Get(/*install=*/true), "") << address;
        EXPECT_TRUE(Exists(m_strFolder + "old") && !Exists(m_strBase + kPackage)) << address;
    };
    // In turn: no address, plain HTTP without a digest, with a wrong one and with an empty one,
    // and HTTPS whose certificate is not trusted yet. A refusal must leave the old files in place.
    for (const std::string& address : {std::string(), m_Server.Url("/"), m_Server.Url("/") + Digest("another"),
                                       m_Server.Url("/#sha256="), https.Url("/")})
        expectRefused(address);

    https.Trust();
    // The certificate is trusted now, but the redirect leads to plain HTTP and no digest covers
    // the package, so it is still refused.
    expectRefused(https.Url("/moved"));
    SetAddress(https.Url("/"));
    EXPECT_EQ(Get(/*install=*/true), m_strFolder + "lame");
}

TEST_F(Installer, ABadPackageIsNotRecorded)
{
    // In turn: an entry that climbs out of the folder, a package without the program, a directory
    // in the program's place, and bytes that are no archive. Each has a correct digest, so only
    // unpacking can turn it down.
    for (const std::string& package : {Zip({"lame", "program", "../escaped", "x"}), Zip({"readme", "x"}),
                                       Zip({"lame/", ""}), std::string("no archive")})
    {
        Offer(package);
        EXPECT_EQ(Get(/*install=*/true), "");
        EXPECT_EQ(Get(/*install=*/false), "");
        EXPECT_FALSE(Exists(m_strBase + "escaped") || Exists(m_strBase + kPackage));
        EXPECT_TRUE(!fs::exists(m_strFolder) || fs::is_empty(m_strFolder));
    }
}

TEST_F(Installer, KeepsTheRenderersSettingsAcrossAnUpdateFromALocalFolder)
{
    const TempFolder packages;
    WriteFile(packages / "madVR64.ax", "new");
    WriteFile(packages / "settings.bin", "factory");
    Output({"tar", "-C", packages.Path(), "-cJf", packages / "madvr_v40.tar.xz", "madVR64.ax", "settings.bin"});
    SetAddress(packages.Path());

    const std::string folder = m_strBase + "madvr/";
    // Settings and the 3dlut file belong to the user and must survive with their contents,
    // although the package brings its own settings.bin; the old library has to go.
    for (const char* name : {"settings.bin", "screen.3dlut", "old.dll"})
        WriteFile(folder + name, "mine");
    EXPECT_EQ(Get(/*install=*/true, DependencyInstaller::MADVR), folder + "madVR64.ax");
    EXPECT_EQ(ReadFile(folder + "settings.bin") + ReadFile(folder + "screen.3dlut"), "minemine");
    EXPECT_FALSE(Exists(folder + "old.dll") || Exists(folder + "settings_temp.bin"));
}

TEST_F(Installer, TakesALocalFolderNamedAsAFileAddress)
{
    const TempFolder packages;
    WriteFile(packages / "mac_mp3_encoder_v3.zip", Zip({"lame", "program"}));
    SetAddress("file://" + packages.Path());
    EXPECT_EQ(Get(/*install=*/true), m_strFolder + "lame");
}

TEST_F(Installer, IdsWithoutAPackageTouchNothing)
{
    WriteFile(m_strFolder + "lame", "precious");
    // An id without a name would lead to this address if the file name were still put together
    // from empty parts. Serving it makes such a request visible.
    m_Server.Serve("/_v.zip", {.body = Zip({"x", "x"})});
    SetAddress(m_Server.Url("/") + Digest(Zip({"x", "x"})));

    const auto unknown = static_cast<DependencyInstaller::DEPENDENCIES>(48);
    EXPECT_EQ(Get(/*install=*/true, unknown), "");
    EXPECT_FALSE(DependencyInstaller::DeleteOld(unknown, KXString(m_strBase)));
    EXPECT_EQ(Get(/*install=*/true, DependencyInstaller::LINUX_OGG_ENCODER), "oggenc");
    EXPECT_EQ(ReadFile(m_strFolder + "lame"), "precious");
    EXPECT_TRUE(m_Server.Requests().empty());
}

TEST_F(Installer, AStalledDownloadCanBeCancelled)
{
    const std::string url = m_Server.Serve("/slow", {.body = "package", .cutAfter = 3, .stall = true});
    const TempFolder folder;
    KXFilename target{KXString(folder / "package")};

    DependencyDownloadThread download;
    // Download blocks its caller, so the cancel has to come from another thread. It waits for the
    // request, since the aim is to stop a transfer that has begun.
    std::jthread user([&] {
        WaitUntil([&] { return !m_Server.Requests().empty(); });
        download.KXWaitMessage_Cancel();
    });
    EXPECT_FALSE(download.Download(KXString(url), target, nullptr, L"Waiting"));
    user.join();
    EXPECT_TRUE(download.GetCancel());
    EXPECT_THAT(folder.List(), testing::IsEmpty());

    KXBuffer buffer;
    // The same download must also work away from the main thread. With a buffer given the three
    // bytes land there, and joining at once makes the size readable below.
    std::jthread([&] {
        const KXString quick(m_Server.Serve("/quick", {.body = "abc"}));
        EXPECT_TRUE(DependencyDownloadThread().Download(quick, target, &buffer, {}));
    }).join();
    EXPECT_EQ(buffer.GetSize(), 3);
}

TEST_F(Installer, TheProgramSaysWhyAnInstallFailed)
{
    const TempFolder folder;
    WriteFile(folder / "in.wav", MakeWave({}, "pcm!"));
    const auto expectReason = [&](const std::string& reason) {
        const Outcome outcome = test::Run(
            {"env", "PATH=" + folder.Path(), BuiltPath("orvane"), "encode", folder / "in.wav", folder / "out.mp3"});
        EXPECT_EQ(outcome.status, 1);
        // The pattern admits exactly one line, so a reason that contained a line break would fail
        // here.
        EXPECT_THAT(outcome.err, testing::MatchesRegex("orvane: MP3 needs the program \"lame\", which is not on PATH,"
                                                       " and installing it failed: [^\n]*\n"));
        EXPECT_THAT(outcome.err, testing::HasSubstr(reason));
    };

    const std::string package = Zip({"lame", "program"});
    m_Server.Serve(kPackage, {.body = package});
    SetAddress(m_Server.Url("/") + Digest("another"));
    expectReason("the package does not have the SHA-256 digest that its address gives");
    SetAddress(m_Server.Url("/"));
    expectReason("an address that is not HTTPS or a local folder needs a \"#sha256=\" digest");
    SetAddress(m_Server.Url("/missing/") + Digest(package));
    expectReason("the package could not be downloaded");
    Offer(Zip({"lame", "program", "../escaped", "x"}));
    expectReason("the package could not be unpacked");
    Offer(Zip({"readme", "x"}));
    expectReason("the package holds no \"lame\"");
    EXPECT_THAT(folder.List(), testing::ElementsAre("in.wav"));
}
