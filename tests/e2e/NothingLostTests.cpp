#include "tests/support/Program.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <vector>

using namespace test;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace
{

struct Encoding
{
    const char* name;
    const char* extension;
    Command options = {};
    // What an input past 4 GiB gives: empty when it encodes, else the words of its refusal.
    const char* refusalPastFourGiB = "";
    // The program that it runs, if any.
    const char* program = "";
};

const Encoding kEncodings[] = {
    {"flac", "flac"},
    {"ogg", "ogg"},
    {"wav", "wav", {}, "File too large"},
    {"aiff", "aif", {}, "File too large"},
    {"alac", "m4a"},
    {"ape", "ape"},
    {"dsd", "dsf"},
    {"mp3", "mp3", {}, "", "lame"},
    {"external",
     "flac",
     {"--encoder", "external", "--set", "Program Path=flac", "--set", "Program Parameters=--silent -f %in -o %out"},
     "",
     "flac"},
};

void PrintTo(const Encoding& encoding, std::ostream* stream)
{
    *stream << encoding.name;
}

bool RunsAProgram(const Encoding& encoding)
{
    return *encoding.program;
}

// A process below the given one that runs the program, or 0.
// A run's mark is whole once its line ends. A run killed before leaves a folder with only the start of a mark, which
// goes as an empty one does, also where it holds more or is a copy.
bool GetHasWholeMark(const std::string& folder)
{
    std::error_code missing;
    return fs::is_regular_file(folder + "/.orvane-run", missing) && ReadFile(folder + "/.orvane-run").ends_with('\n');
}

pid_t FindDescendant(pid_t process, const std::string& program)
{
    std::error_code missing;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(process) + "/task", missing))
    {
        std::ifstream file(task.path() / "children");
        for (pid_t child = 0; file >> child;)
        {
            std::string name;
            std::getline(std::ifstream("/proc/" + std::to_string(child) + "/comm"), name);
            if (name == program)
                return child;
            if (const pid_t found = FindDescendant(child, program))
                return found;
        }
    }
    return 0;
}

class EveryEncoder : public ProgramTest, public testing::WithParamInterface<Encoding>
{
protected:
    Command EncodeIt(const Command& options = {}) const { return Encode(m_strName, Join(GetParam().options, options)); }

    void ExpectOldFileAlone() const
    {
        EXPECT_TRUE(ReadFile(m_Folder / m_strName) == "precious");
        EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav", m_strName));
    }

    // Silence that takes no room on the disk: an hour and a half of it, or with a 64-bit size, more than 4 GiB.
    void WriteLongInput(bool pastFourGiB = false) const
    {
        const uint64_t bytes = pastFourGiB ? kBytesPastFourGiB : 1'000'000'000;
        std::string header = MakeWave(pastFourGiB ? kFormatPastFourGiB : PcmFormat{}, "");
        if (pastFourGiB)
            header = MakeRf64Header(header, bytes);
        else
            header.replace(header.size() - sizeof(uint32_t), sizeof(uint32_t), Little(bytes, sizeof(uint32_t)));
        WriteFile(m_strInput, header);
        fs::resize_file(m_strInput, header.size() + bytes);
    }

    static std::string Little(uint64_t value, size_t size)
    {
        std::string bytes;
        for (size_t i = 0; i < size; ++i)
            bytes += static_cast<char>(value >> 8 * i);
        return bytes;
    }

    // The same header as RF64, with its sizes in a ds64 chunk.
    static std::string MakeRf64Header(const std::string& wave, uint64_t dataBytes)
    {
        constexpr size_t kRiffHeader = 12;
        constexpr size_t kChunkHeader = 8;
        constexpr uint32_t kSizeInDs64 = 0xFFFFFFFF;
        const std::string chunks = wave.substr(kRiffHeader, wave.size() - kRiffHeader - kChunkHeader);
        const std::string ds64Rest = Little(dataBytes, 8) + Little(0, 8) + Little(0, 4);
        const uint64_t riffBytes = 4 + kChunkHeader + 8 + ds64Rest.size() + chunks.size() + kChunkHeader + dataBytes;
        return "RF64" + Little(kSizeInDs64, 4) + "WAVE" + "ds64" + Little(8 + ds64Rest.size(), 4) +
               Little(riffBytes, 8) + ds64Rest + chunks + "data" + Little(kSizeInDs64, 4);
    }

    // Many bytes in each frame, so that they are few to encode.
    static constexpr PcmFormat kFormatPastFourGiB = {.bits = 24, .rate = 192'000};
    static constexpr uint64_t kFramesPastFourGiB = (uint64_t{1} << 32) / kFormatPastFourGiB.FrameBytes() + 1000;
    static constexpr uint64_t kBytesPastFourGiB = kFramesPastFourGiB * kFormatPastFourGiB.FrameBytes();

    const std::string m_strName = std::string("out.") + GetParam().extension;
};

// Whether the process has a file of the folder open.
bool GetHasOpenIn(pid_t process, const std::string& folder)
{
    std::error_code missing;
    for (const auto& descriptor : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", missing))
    {
        if (fs::read_symlink(descriptor.path(), missing).string().starts_with(folder + "/"))
            return true;
    }
    return false;
}

dev_t GetDevice(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 ? status.st_dev : 0;
}

// Every size that a name takes while it is watched.
class SizeWatch
{
public:
    explicit SizeWatch(std::string path)
        : m_strPath(std::move(path)), m_Thread([this] {
              while (!m_bStop)
              {
                  std::error_code missing;
                  const auto size = fs::file_size(m_strPath, missing);
                  if (!missing)
                      m_Sizes.insert(size);
              }
          })
    {}
    ~SizeWatch() { Stop(); }
    std::set<uintmax_t> Stop()
    {
        m_bStop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        return m_Sizes;
    }

private:
    std::string m_strPath;
    std::set<uintmax_t> m_Sizes;
    std::atomic<bool> m_bStop = false;
    std::thread m_Thread;
};

// A user who may change names in a folder of OUTPUT's, and what that user does there.
constexpr uid_t kOtherUser = 65534;

Command AsOtherUser(const Command& command)
{
    Command whole = {"setpriv", "--reuid=" + std::to_string(kOtherUser), "--regid=" + std::to_string(kOtherUser),
                     "--clear-groups"};
    whole.insert(whole.end(), command.begin(), command.end());
    return whole;
}

// Every folder of a run's name in the folder is given another name, and a link to the target takes its place.
const char* const kSwapForLinks = "for folder in \"$0\"/.orvane-??????; do mv \"$folder\" \"$folder.moved\" && ln -s "
                                  "\"$1\" \"$folder\" || exit 1; done";

// A folder that the other user may change names in, and a folder of the run's user that no run may touch.
class SharedFolder
{
public:
    SharedFolder()
    {
        fs::permissions(m_Top.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        fs::create_directory(m_strShared);
        if (chown(m_strShared.c_str(), kOtherUser, kOtherUser) != 0)
            throw std::runtime_error("cannot give " + m_strShared + " to the other user");
        for (const char* name : {"a", "b", "sub/c"})
            WriteFile(m_strKept + "/" + name, name);
        fs::permissions(m_strKept, fs::perms::owner_all);
    }

    const std::string& Shared() const { return m_strShared; }
    const std::string& Kept() const { return m_strKept; }

    void Swap() const { Output(AsOtherUser({"sh", "-c", kSwapForLinks, m_strShared, m_strKept})); }

    void ExpectKeptWhole() const
    {
        EXPECT_THAT(ListFolder(m_strKept), ElementsAre("a", "b", "sub"));
        EXPECT_THAT(ListFolder(m_strKept + "/sub"), ElementsAre("c"));
        EXPECT_EQ(ReadFile(m_strKept + "/a") + ReadFile(m_strKept + "/b") + ReadFile(m_strKept + "/sub/c"), "absub/c");
    }

    // The link in the place of the run's folder, and the folder under its other name with what it holds, beside what
    // the run made.
    void ExpectSwapped(const testing::Matcher<std::vector<std::string>>& inFolder,
                       const std::vector<std::string>& made) const
    {
        std::vector<std::string> names = ListFolder(m_strShared);
        std::vector<std::string> moved, links;
        for (const std::string& name : names)
        {
            if (name.ends_with(".moved"))
                moved.push_back(name);
            else if (fs::is_symlink(m_strShared + "/" + name))
                links.push_back(name);
        }
        ASSERT_EQ(moved.size(), 1u) << testing::PrintToString(names);
        ASSERT_THAT(links, ElementsAre(moved.front().substr(0, moved.front().size() - std::strlen(".moved"))));
        EXPECT_THAT(ListFolder(m_strShared + "/" + moved.front()), inFolder);
        std::erase(names, moved.front());
        std::erase(names, links.front());
        EXPECT_EQ(names, made);
    }

private:
    TempFolder m_Top{"/dev/shm"};
    const std::string m_strShared = m_Top / "shared";
    const std::string m_strKept = m_Top / "kept";
};

class SwappedFolder : public ProgramTest
{
protected:
    SharedFolder m_Shared;
};

// Runs a command whose every call of the system call answers the error.
Command Refusing(long call, int error, const Command& command)
{
    static const std::string kLauncher = R"(
import ctypes, os, struct, sys
allow, refuse = 0x7FFF0000, 0x00050000 | int(sys.argv[2])
code = [struct.pack('HBBI', 0x20, 0, 0, 0), struct.pack('HBBI', 0x15, 0, 1, int(sys.argv[1])),
        struct.pack('HBBI', 0x06, 0, 0, refuse), struct.pack('HBBI', 0x06, 0, 0, allow)]
program = ctypes.create_string_buffer(b''.join(code))
class Filter(ctypes.Structure):
    _fields_ = [('length', ctypes.c_ushort), ('code', ctypes.c_void_p)]
chosen = Filter(len(code), ctypes.addressof(program))
libc = ctypes.CDLL(None, use_errno=True)
if libc.prctl(38, 1, 0, 0, 0) != 0 or libc.prctl(22, 2, ctypes.byref(chosen), 0, 0) != 0:
    sys.exit('no filter: ' + os.strerror(ctypes.get_errno()))
os.execvp(sys.argv[3], sys.argv[3:])
)";
    Command whole = {"python3", "-c", kLauncher, std::to_string(call), std::to_string(error)};
    whole.insert(whole.end(), command.begin(), command.end());
    return whole;
}

// Runs a command whose renameat2 answers EINVAL, as it does on a volume that cannot keep a name from being replaced,
// such as exFAT.
Command WithoutRenameThatKeepsTheName(const Command& command)
{
    return Refusing(SYS_renameat2, EINVAL, command);
}

using ChildProgram = EveryEncoder;
using OtherVolume = EveryEncoder;
using KilledRun = ProgramTest;
using OneName = ProgramTest;
using OwnerlessVolume = ProgramTest;
using PastFourGiB = EveryEncoder;

} // namespace

TEST_P(EveryEncoder, AFailedWriteLeavesTheOldFile)
{
    WriteInput({}, 200'000, Signal::Noise);
    Output(EncodeIt());
    const auto size = fs::file_size(m_Folder / m_strName);
    WriteFile(m_Folder / m_strName, "precious");

    // The smallest limit still has room for the process block and the settings store.
    for (const auto limit : {uintmax_t{65'536}, (65'536 + size) / 2, size - 1})
    {
        SCOPED_TRACE(limit);
        const Outcome outcome =
            test::Run(Join({"prlimit", "--core=0", "--fsize=" + std::to_string(limit)}, EncodeIt({"--force"})));
        ExpectFailure(outcome, "encoder failed");
        ExpectOldFileAlone();
    }
}

TEST_P(EveryEncoder, ASignalLeavesTheOldFile)
{
    WriteLongInput();
    WriteFile(m_Folder / m_strName, "precious");
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGALRM})
    {
        // A shell that runs the tests in the background has SIGINT ignored.
        Process run(Join({"env", "--default-signal"}, EncodeIt({"--force"})));
        ASSERT_TRUE(WaitUntil([this] { return m_Folder.List().size() > 2; }));
        run.Signal(signal);
        ExpectFailure(run.Wait(), "interrupted");
        ExpectOldFileAlone();
    }
}

// Every other signal whose default would end the program ends a run in the same way, also one that tells of a fault
// in the program where another program sends it. A sanitizer keeps those that it handles itself.
TEST_F(KilledRun, EverySignalThatWouldEndItEndsARunInItsWords)
{
    constexpr uint32_t kBytes = 1'000'000'000;
    std::string header = MakeWave({}, "");
    for (size_t i = 0; i < sizeof kBytes; ++i)
        header[header.size() - sizeof kBytes + i] = static_cast<char>(kBytes >> 8 * i);
    WriteFile(m_strInput, header);
    fs::resize_file(m_strInput, header.size() + kBytes);
    WriteFile(m_Folder / "out.flac", "precious");

    std::vector<int> signals = {SIGHUP,    SIGUSR2,  SIGPROF,      SIGVTALRM, SIGIO,   SIGPWR,  SIGXCPU,
                                SIGSTKFLT, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX,  SIGPIPE, SIGXFSZ, SIGILL,
                                SIGTRAP,   SIGSYS,   SIGABRT,      SIGSEGV,   SIGBUS,  SIGFPE};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    signals.resize(signals.size() - 3);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    signals.resize(signals.size() - 3);
#endif
#endif
    for (const int signal : signals)
    {
        SCOPED_TRACE(strsignal(signal));
        Process run(Join({"env", "--default-signal"}, Encode("out.flac", {"--force"})));
        ASSERT_TRUE(WaitUntil([this] { return m_Folder.List().size() > 2; }));
        run.Signal(signal);
        ExpectFailure(run.Wait(), "interrupted");
        EXPECT_TRUE(ReadFile(m_Folder / "out.flac") == "precious");
        EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav", "out.flac"));
    }
}

TEST_P(ChildProgram, AKilledChildLeavesTheOldFile)
{
    WriteLongInput();
    WriteFile(m_Folder / m_strName, "precious");
    Process run(EncodeIt({"--force"}));
    pid_t child = 0;
    ASSERT_TRUE(WaitUntil([&] { return (child = FindDescendant(run.Id(), GetParam().program)) != 0; }));
    kill(child, SIGKILL);
    ExpectFailure(run.Wait(), "encoder failed");
    ExpectOldFileAlone();
}

// The copy that an M4A file is put together in has no name until it is complete, so a run killed meanwhile leaves
// nothing in the temporary folder, also where the folder's name is not UTF-8.
TEST_F(KilledRun, AppleLosslessLeavesNoCopyInTheTemporaryFolder)
{
    WriteInput({.bits = 24}, 8'000'000, Signal::Noise);
    const TempFolder data;
    for (const std::string& home : {data / "plain", data / "not \xFF UTF-8"})
    {
        SCOPED_TRACE(home);
        const std::string temporary = home + "/orvane/Temp";
        Process run(Join({"env", "XDG_DATA_HOME=" + home}, Encode("out.m4a")));
        ASSERT_TRUE(WaitUntil([&] { return GetHasOpenIn(run.Id(), temporary); }));
        run.Signal(SIGKILL);
        EXPECT_EQ(run.Wait().status, 128 + SIGKILL);
        EXPECT_TRUE(fs::is_empty(temporary));
    }
}

// OUTPUT is a link to a file on another volume, and the run is killed at any moment, with all its programs or alone:
// the file holds the old content or the whole new one, never a part, and nothing else of the run stays for longer than
// the next run in the same folder.
TEST_P(OtherVolume, AReplaceThroughALinkIsWholeAtEveryMoment)
{
    const TempFolder elsewhere("/dev/shm");
    ASSERT_NE(GetDevice(elsewhere.Path()), GetDevice(m_Folder.Path())) << "no second volume to replace across";
    // Long enough to be killed in every step; DSD modulates slowly.
    WriteInput({}, GetParam().name == std::string_view("dsd") ? 200'000 : 2'000'000, Signal::Noise);
    const auto started = std::chrono::steady_clock::now();
    Output(EncodeIt({"--quiet"}));
    const auto duration = std::chrono::steady_clock::now() - started;
    // Some formats hold the time they were made in.
    const uintmax_t whole = fs::file_size(m_Folder / m_strName);
    fs::remove(m_Folder / m_strName);

    const std::string target = elsewhere / m_strName;
    fs::create_symlink(target, m_Folder / m_strName);
    std::mt19937 random(GetParam().extension[0]);
    constexpr int kKills = 16;
    for (int kill = 0; kill < kKills; ++kill)
    {
        WriteFile(target, "precious");
        SizeWatch watch(target);
        Process run(Join({"setsid"}, EncodeIt({"--force", "--quiet"})));
        std::this_thread::sleep_for(duration * std::uniform_real_distribution(0.0, 1.2)(random));
        ::kill(kill % 2 == 0 ? -run.Id() : run.Id(), SIGKILL);
        run.Wait();
        for (const uintmax_t size : watch.Stop())
            EXPECT_TRUE(size == whole || size == std::string("precious").size()) << size;
        const std::string content = ReadFile(target);
        EXPECT_TRUE(content.size() == whole || content == "precious") << content.size();
        const std::vector<std::string> left = elsewhere.List();
        EXPECT_TRUE(std::all_of(left.begin(), left.end(), [&](const std::string& name) {
            return name == m_strName || name.starts_with(".orvane-");
        })) << testing::PrintToString(left);
        EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav", m_strName));
    }

    Output(EncodeIt({"--force", "--quiet"}));
    EXPECT_EQ(fs::file_size(target), whole);
    EXPECT_THAT(elsewhere.List(), ElementsAre(m_strName));
}

// A run clears what killed runs left in its folder, however far they came and whatever modes the volume shows, but
// never the folder of a run that goes on, nor one that a person made or copied, however much it looks like a run's.
TEST_F(KilledRun, ALaterRunClearsWhatItLeftButNothingOfALiveOne)
{
    WriteInput({}, 20'000'000);
    WriteFile(m_Folder / "short.wav", MakeWave({}, MakePcm({}, 1000)));
    WriteFile(m_Folder / ".orvane-notdir", "not a folder of a run");
    fs::create_directory(m_Folder / ".orvane-lookalike.d");
    // The user's own, private, of a run's name length and with what a run writes.
    const std::map<std::string, std::string> ownFolders = {
        {".orvane-backup", "output.flac"}, {".orvane-2024-1", "output.wav"}, {".orvane-saved1", "song.flac"}};
    for (const auto& [folder, file] : ownFolders)
    {
        WriteFile(m_Folder / (folder + "/" + file), "the user's own");
        fs::permissions(m_Folder / folder, fs::perms::owner_all);
    }
    const auto listRunFolders = [&] {
        std::vector<std::string> names = m_Folder.List();
        std::erase_if(names, [&](const std::string& name) {
            return !name.starts_with(".orvane-") || name.size() != std::string_view(".orvane-XXXXXX").size() ||
                   name == ".orvane-notdir" || name == ".orvane-copied" || ownFolders.contains(name);
        });
        return names;
    };
    const auto startAndWaitForItsFolder = [&](const std::string& output) {
        const std::vector<std::string> before = listRunFolders();
        auto run = std::make_unique<Process>(Encode(output));
        std::vector<std::string> now;
        EXPECT_TRUE(WaitUntil([&] {
            return (now = listRunFolders()).size() == 1 && now != before && GetHasWholeMark(m_Folder / now.front());
        })) << testing::PrintToString(now)
            << " after " << testing::PrintToString(before);
        return std::pair(std::move(run), now);
    };

    for (const char* name : {"killed.flac", "killed.m4a"})
    {
        auto [run, folder] = startAndWaitForItsFolder(name);
        run->Signal(SIGKILL);
        run->Wait();
        ASSERT_EQ(listRunFolders(), folder);
        // As a volume that keeps no modes shows every folder; and a person's copy of what the run left.
        fs::permissions(m_Folder / folder.front(), fs::perms::owner_all | fs::perms::group_read |
                                                       fs::perms::group_exec | fs::perms::others_read |
                                                       fs::perms::others_exec);
        fs::copy(m_Folder / folder.front(), m_Folder / ".orvane-copied",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    auto [live, folder] = startAndWaitForItsFolder("live.flac");
    Output(Orvane({"encode", "--quiet", m_Folder / "short.wav", m_Folder / "short.flac"}));
    EXPECT_EQ(listRunFolders(), folder);
    live->Signal(SIGTERM);
    ExpectFailure(live->Wait(), "interrupted");
    EXPECT_THAT(m_Folder.List(),
                ElementsAre(".orvane-2024-1", ".orvane-backup", ".orvane-copied", ".orvane-lookalike.d",
                            ".orvane-notdir", ".orvane-saved1", "in.wav", "short.flac", "short.wav"));
    for (const auto& [folder, file] : ownFolders)
        EXPECT_THAT(ListFolder(m_Folder / folder), ElementsAre(file));
}

// A person's copy of a killed run's folder, mark and all, under the same name in another folder, is the person's: the
// mark names the folder where the run made it.
TEST_F(KilledRun, ACopyOfARunsFolderElsewhereIsKept)
{
    WriteInput({}, 20'000'000);
    WriteFile(m_Folder / "short.wav", MakeWave({}, MakePcm({}, 1000)));
    const auto runFolders = [&](const std::string& folder) {
        std::vector<std::string> names = ListFolder(folder);
        std::erase_if(names, [](const std::string& name) { return !name.starts_with(".orvane-"); });
        return names;
    };
    Process run(Encode("out.flac"));
    std::vector<std::string> left;
    ASSERT_TRUE(WaitUntil(
        [&] { return (left = runFolders(m_Folder.Path())).size() == 1 && GetHasWholeMark(m_Folder / left.front()); }));
    run.Signal(SIGKILL);
    run.Wait();
    const std::string elsewhere = m_Folder / "elsewhere";
    fs::create_directory(elsewhere);
    fs::copy(m_Folder / left.front(), elsewhere + "/" + left.front(), fs::copy_options::recursive);
    const std::vector<std::string> copied = ListFolder(elsewhere + "/" + left.front());

    Output(Orvane({"encode", "--quiet", m_Folder / "short.wav", elsewhere + "/short.flac"}));
    EXPECT_THAT(ListFolder(elsewhere), ElementsAre(left.front(), "short.flac"));
    EXPECT_EQ(ListFolder(elsewhere + "/" + left.front()), copied);
    // Where the run made it, it goes.
    Output(Orvane({"encode", "--quiet", m_Folder / "short.wav", m_Folder / "short.flac"}));
    EXPECT_THAT(runFolders(m_Folder.Path()), testing::IsEmpty());
}

// A killed run's folder that it reached through a bind mount goes with the next run through the folder's other path,
// and the other way round: the mark names the folder by its device and number too.
TEST_F(KilledRun, AFolderLeftThroughAnotherPathOfItsFolderGoes)
{
    WriteInput({}, 20'000'000);
    WriteFile(m_Folder / "short.wav", MakeWave({}, MakePcm({}, 1000)));
    const std::string real = m_Folder / "real", bound = m_Folder / "bound";
    fs::create_directory(real);
    fs::create_directory(bound);
    const auto throughBindMount = [&](const Command& command) {
        return Join({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                     "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"", "sh", real, bound},
                    command);
    };
    for (const bool killedThroughMount : {true, false})
    {
        SCOPED_TRACE(killedThroughMount ? "killed through the mount" : "cleared through the mount");
        const std::string killedIn = killedThroughMount ? bound : real;
        const Command killed = Orvane({"encode", m_strInput, killedIn + "/out.flac"});
        Process run(killedThroughMount ? throughBindMount(killed) : killed);
        ASSERT_TRUE(WaitUntil([&] {
            for (const std::string& name : ListFolder(real))
            {
                if (Exists(real + "/" + name + "/.orvane-run"))
                    return true;
            }
            return false;
        }));
        run.Signal(SIGKILL);
        run.Wait();
        const std::string clearedIn = killedThroughMount ? real : bound;
        const Command clearing = Orvane({"encode", "--quiet", m_Folder / "short.wav", clearedIn + "/short.flac"});
        Output(killedThroughMount ? clearing : throughBindMount(clearing));
        EXPECT_THAT(ListFolder(real), ElementsAre("short.flac"));
        fs::remove(real + "/short.flac");
    }
}

// A clearing that stops short, at a file that may not go or where the run is killed, keeps the mark, so that a later
// run still clears the rest.
TEST_F(KilledRun, AClearingCutShortKeepsTheMark)
{
    WriteInput({}, 20'000'000);
    WriteFile(m_Folder / "short.wav", MakeWave({}, MakePcm({}, 1000)));
    Process run(Encode("out.flac"));
    std::vector<std::string> left;
    ASSERT_TRUE(WaitUntil([&] {
        left = m_Folder.List();
        std::erase_if(left, [](const std::string& name) { return !name.starts_with(".orvane-"); });
        return left.size() == 1 && GetHasWholeMark(m_Folder / left.front());
    }));
    run.Signal(SIGKILL);
    run.Wait();
    const std::string stuck = m_Folder / (left.front() + "/stuck");
    WriteFile(stuck, "may not go");
    Output({"chattr", "+i", stuck});
    const std::unique_ptr<void, std::function<void(void*)>> undo(this, [&](void*) {
        test::Run({"chattr", "-i", stuck});
    });

    Output(Orvane({"encode", "--quiet", m_Folder / "short.wav", m_Folder / "a.flac"}));
    EXPECT_THAT(ListFolder(m_Folder / left.front()), ElementsAre(".orvane-run", "stuck"));
    Output({"chattr", "-i", stuck});
    Output(Orvane({"encode", "--quiet", m_Folder / "short.wav", m_Folder / "b.flac"}));
    EXPECT_THAT(m_Folder.List(), ElementsAre("a.flac", "b.flac", "in.wav", "short.wav"));
}

// A run killed while it wrote its mark leaves its folder with only the start of the mark, which goes as an empty folder
// does; with anything else in it, or another text, such a folder stays.
TEST_F(KilledRun, AFolderWithOnlyTheStartOfAMarkGoes)
{
    WriteInput();
    const std::map<std::string, std::string> marks = {{".orvane-cut001", ""},
                                                      {".orvane-cut002", "orvane writes a file in th"},
                                                      {".orvane-cut003", ""},
                                                      {".orvane-text01", "the user's own"}};
    for (const auto& [folder, mark] : marks)
        WriteFile(m_Folder / (folder + "/.orvane-run"), mark);
    WriteFile(m_Folder / ".orvane-cut003/song.flac", "the user's own");
    Output(Encode("out.flac", {"--quiet"}));
    EXPECT_THAT(m_Folder.List(), ElementsAre(".orvane-cut003", ".orvane-text01", "in.wav", "out.flac"));
    EXPECT_THAT(ListFolder(m_Folder / ".orvane-cut003"), ElementsAre(".orvane-run", "song.flac"));
    EXPECT_EQ(ReadFile(m_Folder / ".orvane-text01/.orvane-run"), "the user's own");
}

// In a folder that takes new entries but lets none be removed, a run that succeeds says once what it had to leave, and
// one that fails says it in its one line.
TEST_F(KilledRun, AFolderThatLetsNothingBeRemovedIsNamed)
{
    WriteInput();
    Output(Encode("old.flac"));
    Output({"chattr", "+a", m_Folder.Path()});
    const std::unique_ptr<void, std::function<void(void*)>> undo(this, [&](void*) {
        test::Run({"chattr", "-a", m_Folder.Path()});
    });

    const Outcome written = test::Run(Encode("new.flac", {"--quiet"}));
    EXPECT_EQ(written.status, 0) << written.err;
    const std::string prefix = "orvane: warning: the hidden folder " + m_Folder / ".orvane-";
    EXPECT_TRUE(written.err.starts_with(prefix)) << written.err;
    EXPECT_TRUE(written.err.ends_with(" cannot be removed: Operation not permitted\n")) << written.err;
    EXPECT_EQ(std::count(written.err.begin(), written.err.end(), '\n'), 1) << written.err;
    EXPECT_TRUE(ReadFile(m_Folder / "new.flac") == ReadFile(m_Folder / "old.flac"));

    ExpectFailure(test::Run(Encode("old.flac", {"--force"})), "cannot be removed: Operation not permitted");
}

// Whether the process catches the signal.
bool GetCatches(pid_t process, int signal)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.starts_with("SigCgt:"))
            return (std::stoull(line.substr(line.find_first_not_of(" \t", 7)), nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// A signal to a run's whole group, from the instant the program can catch it on, before it has done anything, ends it
// in one line and leaves nothing. Before then the program has not yet started.
TEST_F(KilledRun, ASignalInTheFirstInstantsEndsInOneLine)
{
    WriteInput({}, 20'000'000);
    for (const Command& command : {Encode("out.flac"), Encode("out.mp3"), Orvane({"list"})})
    {
        for (const int milliseconds : {0, 2, 5, 20, 50, 100, 230})
        {
            SCOPED_TRACE(command[1] + " " + std::to_string(milliseconds) + " ms after it can catch it");
            Process run(Join({"setsid"}, command));
            bool catches = false;
            ASSERT_TRUE(WaitUntil([&] { return (catches = GetCatches(run.Id(), SIGTERM)) || run.HasEnded(); }));
            EXPECT_TRUE(catches) << "it ended before it could catch a signal";
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            ::kill(-run.Id(), SIGTERM);
            const Outcome outcome = run.Wait();
            // A list may be done before the signal.
            if (outcome.status != 0 || command[1] != "list")
            {
                EXPECT_EQ(outcome.status, 1);
                EXPECT_EQ(outcome.err, "orvane: interrupted\n");
            }
            EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
        }
    }
}

// Another user who may change names beside OUTPUT puts a link to a folder of the run's user in the place of the run's
// hidden folder while the encoder writes, each encoder in its turn: the run, which then ends, removes what it made
// through the folder that it holds, and nothing that the link leads to.
TEST_P(EveryEncoder, ALinkInTheHiddenFoldersPlaceLeadsItsRemovalNowhere)
{
    WriteLongInput();
    const SharedFolder folders;
    const std::string& shared = folders.Shared();
    Process run(Join({"setsid"}, Join(Orvane({"encode", m_strInput, shared + "/" + m_strName}), GetParam().options)));
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& name : ListFolder(shared))
        {
            if (name.starts_with(".orvane-") && ListFolder(shared + "/" + name).size() > 1)
                return true;
        }
        return false;
    }));
    ASSERT_EQ(::kill(-run.Id(), SIGSTOP), 0);
    folders.Swap();
    ASSERT_EQ(::kill(-run.Id(), SIGCONT), 0);
    run.Signal(SIGTERM);
    ExpectFailure(run.Wait(), "interrupted");
    folders.ExpectKeptWhole();
    folders.ExpectSwapped(testing::IsEmpty(), {});
}

// The same before an outside program opens its file and after it has written it, as that program does it at the
// moment it chooses: the run answers 0 with its own output, or fails in words, and keeps the linked folder whole.
TEST_F(SwappedFolder, ALinkInTheHiddenFoldersPlaceLeadsTheProgramNowhere)
{
    const std::string pcm = WriteInput({}, 20'000, Signal::Noise);
    const std::string script = m_Folder / "encode.sh";
    WriteFile(script, "swap() { setpriv --reuid=" + std::to_string(kOtherUser) +
                          " --regid=" + std::to_string(kOtherUser) + " --clear-groups sh -c '" + kSwapForLinks +
                          "' \"$3\" \"$4\"; }\n"
                          "[ \"$5\" = before ] && { swap \"$@\" || exit 1; }\n"
                          "flac --silent -f \"$1\" -o \"$2\" || exit 1\n"
                          "[ \"$5\" = after ] && { swap \"$@\" || exit 1; }\n"
                          "exit 0\n");
    for (const char* moment : {"before", "after"})
    {
        SCOPED_TRACE(moment);
        const std::string output = m_Shared.Shared() + "/" + moment + ".flac";
        const Outcome outcome = test::Run(Orvane({"encode", "--quiet", m_strInput, output, "--encoder", "external",
                                                  "--set", "Program Path=sh", "--set",
                                                  "Program Parameters=" + script + " %in %out " + m_Shared.Shared() +
                                                      " " + m_Shared.Kept() + " " + moment}));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_THAT(outcome.err, testing::MatchesRegex("orvane: warning: the hidden folder [^\n]* was moved away by "
                                                       "another, and stays, empty, wherever it went\n"));
        EXPECT_TRUE(DecodePcm(output, PcmFormat{}) == pcm);
        m_Shared.ExpectKeptWhole();
        m_Shared.ExpectSwapped(testing::IsEmpty(), {std::string(moment) + ".flac"});
        for (const std::string& name : ListFolder(m_Shared.Shared()))
        {
            if (name.starts_with(".orvane-"))
                fs::remove_all(m_Shared.Shared() + "/" + name);
        }
        fs::remove(output);
    }
}

// The other user's OUTPUT, which that user makes a link to a file of the run's user while the run writes, as a volume
// that keeps the name in a rename and one that cannot: a replace follows no link that was not there when the run
// began, and fails in words.
TEST_F(SwappedFolder, ALinkInTheTargetsPlaceLeadsAReplaceNowhere)
{
    WriteInput({}, 20'000, Signal::Noise);
    const std::string output = m_Shared.Shared() + "/out.flac";
    const std::string script = m_Folder / "encode.sh";
    WriteFile(script, "flac --silent -f \"$1\" -o \"$2\" || exit 1\n"
                      "exec setpriv --reuid=" +
                          std::to_string(kOtherUser) + " --regid=" + std::to_string(kOtherUser) +
                          " --clear-groups ln -sf \"$4\" \"$3\"\n");
    for (const bool keepsName : {true, false})
    {
        SCOPED_TRACE(keepsName ? "as the volume is" : "without a rename that keeps the name");
        Output(AsOtherUser({"sh", "-c", "rm -f \"$0\" && echo old >\"$0\"", output}));
        const Command encode = Orvane(
            {"encode", "--quiet", "--force", m_strInput, output, "--encoder", "external", "--set", "Program Path=sh",
             "--set", "Program Parameters=" + script + " %in %out " + output + " " + m_Shared.Kept() + "/a"});
        ExpectFailure(test::Run(keepsName ? encode : WithoutRenameThatKeepsTheName(encode)),
                      "cannot replace " + output + ": another made it a link while the run wrote");
        m_Shared.ExpectKeptWhole();
        EXPECT_EQ(fs::read_symlink(output), m_Shared.Kept() + "/a");
        EXPECT_THAT(ListFolder(m_Shared.Shared()), ElementsAre("out.flac"));
    }
}

// A killed run's folder that the other user puts a link in the place of, and a link to such a folder inside one: the
// next run removes the links, and nothing that they lead to.
TEST_F(SwappedFolder, TheNextRunsClearingFollowsNoLink)
{
    WriteInput({}, 20'000'000);
    WriteFile(m_Folder / "short.wav", MakeWave({}, MakePcm({}, 1000)));
    const std::string& shared = m_Shared.Shared();
    std::string left;
    for (const char* output : {"first.flac", "second.flac"})
    {
        Process run(Orvane({"encode", m_strInput, shared + "/" + output}));
        ASSERT_TRUE(WaitUntil([&] {
            for (const std::string& name : ListFolder(shared))
            {
                if (name.starts_with(".orvane-") && name != left && !name.ends_with(".moved") &&
                    Exists(shared + "/" + name + "/.orvane-run"))
                    return !(left = name).empty();
            }
            return false;
        }));
        run.Signal(SIGKILL);
        run.Wait();
        if (std::string_view(output) == "first.flac")
            m_Shared.Swap();
        else
            fs::create_directory_symlink(m_Shared.Kept(), shared + "/" + left + "/inner");
    }
    Output(Orvane({"encode", "--quiet", m_Folder / "short.wav", shared + "/short.flac"}));
    m_Shared.ExpectKeptWhole();
    m_Shared.ExpectSwapped(testing::Contains(".orvane-run"), {"short.flac"});
}

// Runs at once onto one new name without --force have one winner, and the others say that the file exists, also where
// the volume cannot keep the name from being replaced in the rename, and on one core, where the runs interleave most.
// With --force onto an old file, each replaces what it finds there in its turn, and the last one's stays.
TEST_F(OneName, RunsAtOnceOntoANewNameHaveOneWinnerOnEveryVolume)
{
    constexpr int kRuns = 10;
    std::vector<std::string> pcm, inputs;
    for (int run = 0; run < kRuns; ++run)
    {
        inputs.push_back(m_Folder / ("in" + std::to_string(run) + ".wav"));
        pcm.push_back(MakePcm({}, 2000 + 100 * run, Signal::Noise));
        WriteFile(inputs.back(), MakeWave({}, pcm.back()));
    }
    const ExfatVolume exfat;
    const std::string outputs = m_Folder / "outputs";
    fs::create_directory(outputs);
    struct Volume
    {
        const char* name;
        std::string folder;
        bool refused;
    };
    for (const auto& [name, folder, refused] :
         {Volume{"as the volume is", outputs, false}, Volume{"without a rename that keeps the name", outputs, true},
          Volume{"on exFAT", exfat.Path(), false}})
    {
        for (const Command& cores : {Command{}, Command{"taskset", "-c", "0"}})
        {
            for (const bool force : {false, true})
            {
                SCOPED_TRACE(std::string(name) + (cores.empty() ? "" : ", on one core") + (force ? ", --force" : ""));
                const std::string output = folder + "/out.flac";
                if (force)
                    WriteFile(output, "old");
                std::vector<std::unique_ptr<Process>> runs;
                for (const std::string& input : inputs)
                {
                    const Command encode =
                        Join(cores, Orvane(force ? Command{"encode", "--quiet", "--force", input, output}
                                                 : Command{"encode", "--quiet", input, output}));
                    runs.push_back(std::make_unique<Process>(refused ? WithoutRenameThatKeepsTheName(encode) : encode));
                }
                std::vector<int> winners;
                for (int run = 0; run < kRuns; ++run)
                {
                    const Outcome outcome = runs[run]->Wait();
                    if (outcome.status == 0)
                        winners.push_back(run);
                    else
                        ExpectFailure(outcome, output + " exists; give --force to replace it");
                }
                const std::string pcmOfOutput = DecodePcm(output, PcmFormat{});
                if (force)
                {
                    EXPECT_EQ(winners.size(), static_cast<size_t>(kRuns));
                    EXPECT_NE(std::ranges::find(pcm, pcmOfOutput), pcm.end());
                }
                else
                {
                    ASSERT_EQ(winners.size(), 1u) << testing::PrintToString(winners);
                    EXPECT_TRUE(pcmOfOutput == pcm[winners.front()]);
                }
                EXPECT_THAT(ListFolder(folder), ElementsAre("out.flac"));
                fs::remove(output);
            }
        }
    }
}

// A volume that numbers its files afresh once it is mounted again, as exFAT does, may give a copy of a run's folder in
// another folder the number that the run's mark names: the copy, with what a person put in it, is kept.
TEST_F(OwnerlessVolume, ACopyThatTakesALeftFoldersNumberIsKept)
{
    WriteInput({}, 1000);
    const ExfatVolume exfat;
    const std::string copy = exfat.Path() + "/elsewhere/.orvane-AbCd12";
    fs::create_directories(copy);
    WriteFile(copy + "/mine", "mine");
    struct stat status = {};
    ASSERT_EQ(stat(copy.c_str(), &status), 0);
    WriteFile(copy + "/.orvane-run", "orvane writes a file in this folder, " + exfat.Path() +
                                         "/.orvane-AbCd12 (device " + std::to_string(status.st_dev) + ", inode " +
                                         std::to_string(status.st_ino) +
                                         "), and removes the folder when that run ends.\n");
    Output(Orvane({"encode", "--quiet", m_strInput, exfat.Path() + "/elsewhere/out.flac"}));
    EXPECT_THAT(ListFolder(copy), ElementsAre(".orvane-run", "mine"));
}

// exFAT measures a name in UTF-16 units, of which it holds 255, so that a name of more than 255 bytes in UTF-8 fits.
TEST_F(OwnerlessVolume, TakesANameOfMoreBytesThanTheSystemsWhereTheVolumeHoldsIt)
{
    const std::string pcm = WriteInput();
    const ExfatVolume exfat;
    std::string name;
    while (name.size() < 252)
        name += "\u00e9";
    const std::string output = exfat.Path() + "/" + name + ".flac";
    Output(Orvane({"encode", "--quiet", m_strInput, output}));
    EXPECT_TRUE(DecodePcm(output, PcmFormat{}) == pcm);
    EXPECT_THAT(ListFolder(exfat.Path()), ElementsAre(name + ".flac"));
}

// A run's output is on the disk before it takes its name, and its folder, with the name, after: where the rename keeps
// the name from being replaced, where the volume cannot and the run claims the name first, and where an old file is
// replaced. So a power loss never leaves the name leading to an empty or partial file.
TEST_F(OneName, AnOutputIsOnTheDiskBeforeItTakesItsNameAndItsFolderAfter)
{
    WriteInput();
    const std::string folder = fs::canonical(m_Folder.Path());
    const std::string output = folder + "/out.wav";
    const std::string trace = folder + "/trace";
    // The leak checker of a sanitized build cannot work in a process that another traces.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string untraced =
        "ASAN_OPTIONS=" + (sanitizer ? std::string(sanitizer) + ":" : std::string()) + "detect_leaks=0";
    const struct
    {
        const char* name;
        bool refused;
        bool existing;
    } cases[] = {{"a new name", false, false},
                 {"a new name without a rename that keeps it", true, false},
                 {"an old file's name", false, true}};
    for (const auto& [name, refused, existing] : cases)
    {
        SCOPED_TRACE(name);
        fs::remove(output);
        if (existing)
            WriteFile(output, "old");
        Command encode = Orvane({"encode", "--quiet", "--encoder", "wav", m_strInput, output});
        if (existing)
            encode.push_back("--force");
        if (refused)
            encode = WithoutRenameThatKeepsTheName(encode);
        Output(Join({"env", untraced, "strace", "-f", "-qq", "-y", "-o", trace, "-e",
                     "trace=fsync,fdatasync,rename,renameat,renameat2", "-e", "signal=none"},
                    encode));
        std::vector<std::string> calls;
        std::istringstream lines(ReadFile(trace));
        for (std::string line; std::getline(lines, line);)
            calls.push_back(line);
        const auto succeeded = [](const std::string& call) { return call.ends_with(" = 0"); };
        const auto renamed = std::ranges::find_if(calls, [&](const std::string& call) {
            return call.find("rename") != std::string::npos && call.find("out.wav\"") != std::string::npos &&
                   succeeded(call);
        });
        ASSERT_NE(renamed, calls.end()) << ReadFile(trace);
        const auto syncs = [&](const std::string& call, const std::string& file) {
            return (call.find("fsync(") != std::string::npos || call.find("fdatasync(") != std::string::npos) &&
                   call.find(file) != std::string::npos && succeeded(call);
        };
        EXPECT_TRUE(std::any_of(calls.begin(), renamed, [&](const std::string& call) {
            return syncs(call, "/output.wav>)");
        })) << ReadFile(trace);
        EXPECT_TRUE(std::any_of(renamed, calls.end(), [&](const std::string& call) {
            return call.find("fsync(") != std::string::npos && syncs(call, "<" + folder + ">)");
        })) << ReadFile(trace);
        fs::remove(trace);
        EXPECT_THAT(ListFolder(folder), ElementsAre("in.wav", "out.wav"));
    }
}

// A disk that fails to take the output fails the run in words, and the name keeps what it had: nothing, or the old
// file.
TEST_F(OneName, AnOutputThatCannotBePutOnTheDiskTakesNoName)
{
    WriteInput();
    const std::string output = m_Folder / "out.wav";
    for (const bool existing : {false, true})
    {
        SCOPED_TRACE(existing);
        Command encode = Orvane({"encode", "--quiet", "--encoder", "wav", m_strInput, output});
        if (existing)
        {
            WriteFile(output, "old");
            encode.push_back("--force");
        }
        ExpectFailure(test::Run(Refusing(SYS_fsync, EIO, encode)), "cannot write " + output + ": " + strerror(EIO));
        EXPECT_EQ(Exists(output), existing);
        if (existing)
        {
            EXPECT_EQ(ReadFile(output), "old");
        }
        EXPECT_EQ(ListFolder(m_Folder.Path()).size(), existing ? 2u : 1u);
    }
}

// A program may leave its file without read access for its own user, who is not the superuser here: the file takes its
// name all the same, a new one with its own mode, and an old file's with that file's mode.
TEST_F(SwappedFolder, AProgramsFileWithoutReadAccessTakesItsName)
{
    WriteInput();
    const std::string input = m_Shared.Shared() + "/in.wav";
    const std::string output = m_Shared.Shared() + "/out.wav";
    const std::string home = m_Shared.Shared() + "/home";
    fs::copy_file(m_strInput, input);
    fs::permissions(input, fs::perms::owner_read | fs::perms::others_read);
    Output(AsOtherUser({"mkdir", home}));
    for (const bool existing : {false, true})
    {
        SCOPED_TRACE(existing ? "onto an old file" : "onto a new name");
        Output(
            AsOtherUser({"sh", "-c", "rm -f \"$0\" && { [ -z \"$1\" ] || { echo old >\"$0\" && chmod 0640 \"$0\"; }; }",
                         output, existing ? "old" : ""}));
        Command encode =
            Orvane({"encode", "--quiet", input, output, "--encoder", "external", "--set", "Program Path=sh", "--set",
                    "Program Parameters=-c 'cp \"$1\" \"$2\" && chmod 0200 \"$2\"' sh %in %out"});
        if (existing)
            encode.push_back("--force");
        Output(AsOtherUser(Join({"env", "HOME=" + home, "TMPDIR=" + home}, encode)));
        EXPECT_TRUE(ReadFile(output) == ReadFile(input));
        struct stat status = {};
        ASSERT_EQ(stat(output.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & ALLPERMS, existing ? 0640u : 0200u);
        EXPECT_EQ(status.st_uid, kOtherUser);
        EXPECT_THAT(ListFolder(m_Shared.Shared()), ElementsAre("home", "in.wav", "out.wav"));
    }
}

// A volume that keeps no owners gives the run's folder the owner that it was mounted with, which the run takes for its
// own, since that volume gives every file that owner.
TEST_F(OwnerlessVolume, IsWrittenWhereItGivesEveryFileAnotherUser)
{
    const std::string pcm = WriteInput();
    const ExfatVolume exfat(kOtherUser);
    const std::string output = exfat.Path() + "/out.flac";
    Output(Orvane({"encode", "--quiet", m_strInput, output}));
    EXPECT_TRUE(DecodePcm(output, PcmFormat{}) == pcm);
    EXPECT_THAT(ListFolder(exfat.Path()), ElementsAre("out.flac"));
}

TEST_P(PastFourGiB, EncodesOrIsRefusedClearly)
{
    WriteLongInput(/*pastFourGiB=*/true);
    const Outcome outcome = test::Run(EncodeIt({"--quiet"}));
    if (*GetParam().refusalPastFourGiB)
    {
        ExpectFailure(outcome, GetParam().refusalPastFourGiB);
        EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
        return;
    }
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out + outcome.err, "");
    // ffprobe rounds to microseconds, and MP3 adds some padding.
    constexpr double kRounding = 1e-5, kPadding = 0.1;
    const double seconds = double(kFramesPastFourGiB) / kFormatPastFourGiB.rate;
    const double duration = std::stod(Probe(m_Folder / m_strName, "duration"));
    EXPECT_GE(duration, seconds - kRounding);
    EXPECT_LE(duration, seconds + kPadding);
}

TEST_P(EveryEncoder, HostileRelativeNamesMeanThemselves)
{
    WriteInput({}, 2000);
    Output(EncodeIt());
    const auto size = fs::file_size(m_Folder / m_strName);

    for (const std::string name : {"a b'c\"d $(e) `f`", "100%25 %in", "song.mp3;2", "🎵 é", "-x", "a\\b*?", "file:"})
    {
        SCOPED_TRACE(name);
        const std::string output = name + "/" + name + "." + GetParam().extension;
        WriteFile(m_Folder / name + "/" + name, ReadFile(m_strInput));
        Output(Join({"env", "-C", m_Folder.Path()},
                    Orvane(Join({"encode", "./" + name + "/" + name, "./" + output}, GetParam().options))));
        EXPECT_EQ(fs::file_size(m_Folder / output), size);
        EXPECT_EQ(fs::remove_all(m_Folder / name), 3u);
        EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav", m_strName));
    }
}

namespace
{

std::string NameOf(const testing::TestParamInfo<Encoding>& info)
{
    return info.param.name;
}

std::vector<Encoding> Choose(bool (*choose)(const Encoding&))
{
    std::vector<Encoding> chosen;
    std::copy_if(std::begin(kEncodings), std::end(kEncodings), std::back_inserter(chosen), choose);
    return chosen;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(, EveryEncoder, testing::ValuesIn(kEncodings), NameOf);
INSTANTIATE_TEST_SUITE_P(, OtherVolume, testing::ValuesIn(kEncodings), NameOf);
INSTANTIATE_TEST_SUITE_P(, ChildProgram, testing::ValuesIn(Choose(RunsAProgram)), NameOf);
// Modulating hours of audio to DSD takes many minutes.
INSTANTIATE_TEST_SUITE_P(, PastFourGiB,
                         testing::ValuesIn(Choose([](const Encoding& e) { return e.name != std::string_view("dsd"); })),
                         NameOf);
