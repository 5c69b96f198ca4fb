#include "tests/support/Program.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace test;
using testing::ElementsAre;

namespace
{

std::vector<float> DecodeToFloats(const std::string& path)
{
    const std::string bytes = DecodePcm(path, {.bits = 32, .floating = true});
    const auto* samples = reinterpret_cast<const float*>(bytes.data());
    return {samples, samples + bytes.size() / sizeof(float)};
}

// How far the difference lies below the original, in decibels.
double GetSignalToNoise(const std::vector<float>& original, const std::vector<float>& copy)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < original.size(); ++i)
    {
        signal += std::pow(original[i], 2);
        noise += std::pow(original[i] - copy.at(i), 2);
    }
    return 10 * std::log10(signal / noise);
}

struct Mp3Case
{
    PcmFormat format;
    const char* commandLine;
    const char* bitRate = nullptr;
};

constexpr Mp3Case kMp3Cases[] = {
    {{}, "-V 2 --vbr-new"},
    {{}, "lame.exe --preset cbr 128", "128000"},
    {{}, "/usr/bin/lame -b 320", "320000"},
    {{16, 1, 32000}, "LAME -b 96", "96000"},
    {{8, 2, 44100}, "-V 0"},
    {{.bits = 24, .rate = 48000, .extensible = true}, "-V 0"},
    {{32, 2}, "-V 0"},
    {{.bits = 32, .floating = true}, "-V 0"},
    {{.bits = 32, .channels = 1, .floating = true}, "-V 0"},
};

struct Mp3Input : ProgramTest, testing::WithParamInterface<Mp3Case>
{};

using Mp3Program = ProgramTest;

// A volume of 8 MiB of its own, for the user, gone with it: tmpfs, or a file system of the kind in an image, of the
// given block size where its kind takes one.
class SmallVolume
{
public:
    SmallVolume(const std::string& kind, int blockSize, uid_t user)
    {
        const std::string image = m_Place / "image", owner = std::to_string(user);
        Output({"chmod", "755", m_Place.Path()});
        if (kind == "tmpfs")
        {
            Output({"mount", "-t", "tmpfs", "-o", "size=8m,uid=" + owner + ",gid=" + owner, "tmpfs", m_Mount.Path()});
            return;
        }
        Output({"truncate", "-s", "8M", image});
        if (kind == "ext4")
        {
            Output({"mkfs.ext4", "-q", "-F", "-b", std::to_string(blockSize), image});
            Output({"mount", "-o", "loop", image, m_Mount.Path()});
            Output({"chown", owner + ":" + owner, m_Mount.Path()});
            return;
        }
        Output({"mkfs.exfat", image});
        m_strDevice = Output({"losetup", "--find", "--show", image});
        m_strDevice.erase(m_strDevice.find_last_not_of('\n') + 1);
        Output({"mount.exfat-fuse", "-o", "allow_other,uid=" + owner + ",gid=" + owner, m_strDevice, m_Mount.Path()});
    }

    ~SmallVolume()
    {
        test::Run({"umount", m_Mount.Path()});
        if (!m_strDevice.empty())
            test::Run({"losetup", "--detach", m_strDevice});
    }

    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    std::string operator/(std::string_view name) const { return m_Mount / name; }
    std::vector<std::string> List() const { return m_Mount.List(); }

private:
    TempFolder m_Place{"/dev/shm"};
    TempFolder m_Mount{m_Place.Path()};
    std::string m_strDevice;
};

class ExternalProgram : public ProgramTest
{
protected:
    Command EncodeWith(const std::string& program, const std::string& parameters) const
    {
        return Encode("out.flac", {"--force", "--encoder", "external", "--set", "Program Path=" + program, "--set",
                                   "Program Parameters=" + parameters});
    }
};

} // namespace

TEST_P(Mp3Input, DecodesToTheInputsTones)
{
    const Mp3Case& c = GetParam();
    WriteInput(c.format, 30'000);
    const Outcome outcome =
        test::Run(Encode("out.mp3", {"--quiet", "--set", std::string("CommandLine=") + c.commandLine}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out + outcome.err, "");

    EXPECT_GT(GetSignalToNoise(DecodeToFloats(m_strInput), DecodeToFloats(m_Folder / "out.mp3")), 20);
    if (c.bitRate)
    {
        EXPECT_EQ(Probe(m_Folder / "out.mp3", "bit_rate"), c.bitRate);
    }
}

INSTANTIATE_TEST_SUITE_P(, Mp3Input, testing::ValuesIn(kMp3Cases));

// The folder on PATH is taken by its bytes.
TEST_F(Mp3Program, FindsLameInAFolderOnPathWhoseNameIsNotUTF8)
{
    WriteInput();
    const std::string folder = m_Folder / "bin \xFF";
    std::string lame = Output({"sh", "-c", "command -v lame"});
    lame.erase(lame.find_last_not_of('\n') + 1);
    std::filesystem::create_directory(folder);
    std::filesystem::create_symlink(lame, folder + "/lame");
    Output(Join({"env", "PATH=" + folder + ":/usr/bin:/bin"}, Encode("out.mp3")));
    EXPECT_EQ(Probe(m_Folder / "out.mp3", "channels"), "2");
}

TEST_F(Mp3Program, SaysWhatIsWrong)
{
    WriteInput();
    ExpectFailure(test::Run(Join({"env", "PATH=" + m_Folder.Path()}, Encode("out.mp3"))), "install the package lame");
    ExpectFailure(test::Run(Encode("out.mp3", {"--set", "CommandLine=--bogus"})), "unrecognized option --bogus");
    ExpectFailure(
        test::Run(Join({"env", "-C", m_Folder.Path()}, Encode("out.mp3", {"--set", "CommandLine=-V 4 | tee X"}))),
        "LAME's command line must be a single command, and \"|\" would end it");
    WriteInput({.bits = 64, .floating = true});
    ExpectFailure(test::Run(Encode("out.mp3")), "64-bit float");
    WriteInput({.channels = 3});
    ExpectFailure(test::Run(Encode("out.mp3")), "the mp3 encoder cannot start on 16-bit integer, 3 channels");
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
}

// Whatever the user's switches say of LAME's input, the file has the input's length and sound, and a mono mode mixes
// the channels as LAME does with a WAVE file.
TEST_F(Mp3Program, TheUsersSwitchesKeepTheLengthAndTheSound)
{
    const PcmFormat mono{16, 1}, stereo{16, 2};
    WriteInput(stereo, 88'200);
    const struct
    {
        const char* switches;
        int channels;
    } cases[] = {
        {"-m m", 1},
        {"-mm -V 2", 1},
        {"-m l", 1},
        {"-a", 1},
        {"-x", 2},
        {"-r -s 22.05 --bitwidth 8", 2},
        {"--big-endian --unsigned", 2},
        {"--mp3input", 2},
        {"--decode", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.switches);
        Output(Encode("out.mp3", {"--force", "--set", std::string("CommandLine=") + c.switches}));
        EXPECT_EQ(Probe(m_Folder / "out.mp3", "channels"), std::to_string(c.channels));
        EXPECT_NEAR(std::stod(Probe(m_Folder / "out.mp3", "duration")), 2.0, 0.05);
        if (c.channels == 2)
        {
            EXPECT_GT(GetSignalToNoise(DecodeToFloats(m_strInput), DecodeToFloats(m_Folder / "out.mp3")), 20);
            continue;
        }
        Output({"sh", "-c", std::string("lame --quiet ") + c.switches + " \"$0\" \"$1\"", m_strInput,
                m_Folder / "lame.mp3"});
        EXPECT_TRUE(DecodePcm(m_Folder / "out.mp3", mono) == DecodePcm(m_Folder / "lame.mp3", mono));
    }
}

// LAME reads a small rate given on its command line as kHz, and its own resampler, below MP3's lowest rate, lengthens
// a second of audio to two at 8 Hz, adds a frame at 7 and 11 Hz and takes 7,999 Hz for 8,000; each rate keeps its
// length here. An empty input gives a file that decoders read.
TEST_F(Mp3Program, KeepsTheLengthAtEveryRate)
{
    for (const uint32_t rate : {1u, 2u, 3u, 6u, 7u, 8u, 11u, 100u, 192u, 193u, 7999u, 8000u, 44100u})
    {
        for (const int channels : {1, 2})
        {
            for (const size_t frames : {size_t{20} * rate, size_t{rate}, size_t{0}})
            {
                if (frames == 0 && rate != 1 && rate != 44100)
                    continue;
                SCOPED_TRACE(std::to_string(frames) + " frames at " + std::to_string(rate) + " Hz, " +
                             std::to_string(channels) + " channels");
                WriteInput({16, channels, rate}, frames, Signal::Noise);
                Output(Encode("out.mp3", {"--force", "--quiet"}));
                // Decoders drop what LAME adds in front and behind, but for the frame of silence that stands for
                // no audio: up to two MP3 frames of 576 samples at the lowest rates.
                const double outputRate = std::stod(Probe(m_Folder / "out.mp3", "sample_rate"));
                const double seconds = DecodePcm(m_Folder / "out.mp3", 16).size() / (2.0 * channels) / outputRate;
                EXPECT_GE(seconds, double(frames) / rate);
                EXPECT_LE(seconds, double(frames) / rate + (frames == 0 ? 2 * 576 / outputRate : 0) + 0.001);
            }
        }
    }
}

TEST_F(Mp3Program, NeedsNeitherStreamsNorSignalsFromItsParent)
{
    WriteInput();
    Output(Encode("usual.mp3"));
    Output(Join({"sh", "-c", "exec env --ignore-signal=CHLD \"$@\" <&- >&- 2>&-", "sh"}, Encode("bare.mp3")));
    EXPECT_TRUE(ReadFile(m_Folder / "bare.mp3") == ReadFile(m_Folder / "usual.mp3"));
}

TEST_F(Mp3Program, LooksOnThePathAgainWhenItsLameIsGone)
{
    WriteInput();
    const TempFolder first;
    WriteFile(first / "lame", "#!/bin/sh\nkill -KILL $$\n");
    std::filesystem::permissions(first / "lame", std::filesystem::perms::owner_all);
    ExpectFailure(test::Run(Join({"env", "PATH=" + first.Path()}, Encode("out.mp3"))), "mp3 encoder failed");
    ExpectFailure(test::Run(Encode("out.mp3")), "mp3 encoder failed");

    std::filesystem::remove(first / "lame");
    Output(Encode("out.mp3"));
}

TEST_F(ExternalProgram, RunsFlacOnAHostileName)
{
    m_strInput = m_Folder / "it's \"$(touch x)\" `y`;2 🎵.wav";
    const std::string pcm = WriteInput();
    const Outcome outcome = test::Run(Join(EncodeWith("flac", "-8 %IN -o \"%out\""), {"--quiet"}));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out + outcome.err, "");
    EXPECT_TRUE(DecodePcm(m_Folder / "out.flac", 16) == pcm);
}

// A value given with --set is taken by its bytes, as the system gives them, also where they are no UTF-8.
TEST_F(ExternalProgram, RunsAProgramWhoseNameIsNotUTF8)
{
    const std::string pcm = WriteInput();
    for (const std::string name : {"caf\xE9", "\xFF\xFE", "\xED\xB3\xA9"})
    {
        SCOPED_TRACE(testing::PrintToString(name));
        const std::string program = m_Folder / ("bin/" + name);
        WriteFile(program, "#!/bin/sh\nexec flac --silent -o \"$2\" \"$1\"\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        Output(EncodeWith(program, "%in %out"));
        EXPECT_TRUE(DecodePcm(m_Folder / "out.flac", 16) == pcm);
        std::filesystem::remove_all(m_Folder / "bin");
    }
}

TEST_F(ExternalProgram, NoFailureTouchesTheOldFile)
{
    WriteInput();
    WriteFile(m_Folder / "out.flac", "precious");
    ExpectFailure(test::Run(Encode("out.flac", {"--force", "--encoder", "external"})), "not set up");
    ExpectFailure(test::Run(EncodeWith("flac", "%in")), "%in and %out");
    ExpectFailure(test::Run(EncodeWith("no-such-encoder", "%in %out")), "not found");
    ExpectFailure(test::Run(EncodeWith("true", "%in %out")), "wrote no file");
    ExpectFailure(test::Run(EncodeWith("true", "%in > %out")), "wrote no file");
    ExpectFailure(test::Run(EncodeWith("cp", "%in %out; exit 2")), "External encoder failed. (status 2)");
    ExpectFailure(test::Run(EncodeWith("cp", "%in %out; kill -KILL $$")), "(status 137)");

    const TempFolder signs;
    Process run(EncodeWith("cp", "%in %out; touch " + signs / "running" + "; sleep 600"));
    ASSERT_TRUE(WaitUntil([&] { return Exists(signs / "running"); }));
    run.Signal(SIGTERM);
    ExpectFailure(run.Wait(), "interrupted");

    EXPECT_EQ(ReadFile(m_Folder / "out.flac"), "precious");
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav", "out.flac"));
}

// What a program leaves in the place of its file that is no regular file, a link say, is no file, also where the name
// is free: it would take the output's name to wherever it leads. Nor is another name of a file that was there, which
// would take the old file's mode.
TEST_F(ExternalProgram, TakesNoLinkOrFolderForItsFile)
{
    WriteInput();
    std::filesystem::permissions(m_strInput, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (const char* parameters : {"-s %in %out", "-s in.wav %out; : %in", "-s /no/such/file %out; : %in", "%in %out"})
    {
        SCOPED_TRACE(parameters);
        ExpectFailure(test::Run(Encode("new.flac", {"--encoder", "external", "--set", "Program Path=ln", "--set",
                                                    std::string("Program Parameters=") + parameters})),
                      "wrote no file");
        EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
    }
    WriteFile(m_Folder / "out.flac", "precious");
    ExpectFailure(test::Run(EncodeWith("ln", "-s %in %out")), "wrote no file");
    ExpectFailure(test::Run(EncodeWith("mkdir", "%out; : %in")), "wrote no file");
    ExpectFailure(test::Run(EncodeWith("ln", "%in %out")), "wrote no file");
    EXPECT_EQ(std::filesystem::status(m_strInput).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::hard_link_count(m_strInput), 1u);
    EXPECT_EQ(ReadFile(m_Folder / "out.flac"), "precious");
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav", "out.flac"));
}

// A program may answer 0 after a write that failed. Where the volume of its file has no room for the file to grow
// when it ends, for the user who runs it or for the superuser, who may take room that others may not, or where its
// file is as long as the limit on a file's size, the file is taken for cut, and the old one stays. A volume may keep
// back room that its count of free blocks shows, and a refused write may give back room that it had taken. A file
// that fits is taken as it is.
TEST_F(ExternalProgram, AProgramThatHidesAFailedWriteCostsNoOldFile)
{
    constexpr uid_t kUser = 4321;
    const TempFolder top("/dev/shm");
    ASSERT_EQ(chmod(top.Path().c_str(), 0755), 0);
    const std::string big = top / "big.wav", small = top / "small.wav";
    WriteFile(big, MakeWave({}, MakePcm({}, 2'400'000, Signal::Noise)));
    WriteFile(small, MakeWave({}, MakePcm({}, 10'000, Signal::Noise)));
    // Each user's settings and data of their own.
    for (const std::string folder : {"config", "data"})
    {
        std::filesystem::create_directories(top / (folder + std::to_string(kUser)));
        ASSERT_EQ(chown((top / (folder + std::to_string(kUser))).c_str(), kUser, kUser), 0);
    }
    // As a program that reports no failed write: cat fails, the script answers 0. The second also leaves its file
    // read-only, which its user may still change.
    const std::string careless = top / "careless", readOnly = top / "read-only";
    WriteFile(careless, "#!/bin/sh\ntrap '' XFSZ\ncat \"$1\" > \"$2\"\nexit 0\n");
    WriteFile(readOnly, "#!/bin/sh\n" + careless + " \"$@\"\nchmod 444 \"$2\"\n");
    for (const std::string& program : {careless, readOnly})
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const auto encode = [&](uid_t user, const std::string& input, const std::string& output, const Command& limit = {},
                            const std::string& program = {}) {
        const std::string id = std::to_string(user);
        // The sanitizers' files of suppressions lie where another user cannot read them.
        return test::Run(
            Join(Join(limit, {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "env", "-u",
                              "TSAN_OPTIONS", "-u", "LSAN_OPTIONS", "XDG_CONFIG_HOME=" + top / ("config" + id),
                              "XDG_DATA_HOME=" + top / ("data" + id)}),
                 Orvane({"encode", "--force", "--encoder", "external", "--set",
                         "Program Path=" + (program.empty() ? careless : program), "--set",
                         "Program Parameters=%in %out", input, output})));
    };

    for (const auto& [kind, blockSize] : {std::pair{"tmpfs", 0}, {"ext4", 4096}, {"ext4", 1024}, {"exfat", 0}})
    {
        for (const uid_t user : {uid_t{0}, kUser})
        {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(blockSize) + " as " + std::to_string(user));
            const SmallVolume volume(kind, blockSize, user);
            const std::string old = volume / "out.wav";
            const auto writeOld = [&] {
                WriteFile(old, "precious");
                ASSERT_EQ(chown(old.c_str(), user, user), 0);
            };
            writeOld();
            EXPECT_EQ(encode(user, small, old).status, 0);
            EXPECT_TRUE(ReadFile(old) == ReadFile(small));

            for (const std::string& program : {careless, readOnly})
            {
                SCOPED_TRACE(program);
                writeOld();
                ExpectFailure(encode(user, big, old, {}, program), "its file may be cut: No space left on device");
                EXPECT_TRUE(ReadFile(old) == "precious");
                EXPECT_THAT(volume.List(), testing::Contains(testing::StartsWith(".orvane-")).Times(0));
            }
            writeOld();
            EXPECT_EQ(encode(user, small, old, {}, readOnly).status, 0);
            EXPECT_TRUE(ReadFile(old) == ReadFile(small));
        }
    }

    // No sign tells a whole file from a cut one once a full volume may have given back room, so a whole file that
    // leaves the volume nearly full fails too, in words that say only that it may be cut.
    {
        const std::string nearly = top / "nearly.wav";
        WriteFile(nearly, MakeWave({}, MakePcm({}, 1'600'000, Signal::Noise)));
        const SmallVolume volume("tmpfs", 0, 0);
        const std::string old = volume / "out.wav";
        WriteFile(old, "precious");
        ExpectFailure(encode(0, nearly, old), "its file may be cut: No space left on device");
        EXPECT_TRUE(ReadFile(old) == "precious");
    }

    const std::string roomy = m_Folder / "roomy.flac";
    WriteFile(roomy, "precious");
    ExpectFailure(encode(0, big, roomy, {"prlimit", "--fsize=300000"}), "File too large");
    EXPECT_TRUE(ReadFile(roomy) == "precious");
}

// The user's program runs below a shell; it ends with the program however the program ends, also when nothing was left
// to tell it, and so does a process that it left in a session of its own.
TEST_F(ExternalProgram, EndsWithTheProgram)
{
    WriteInput();
    const TempFolder signs;
    const std::string pidFile = signs / "pid", daemonFile = signs / "daemon";
    const auto recordAndSleep = [](const std::string& file) {
        return "echo $$ > " + file + ".new; mv " + file + ".new " + file + "; exec sleep 600";
    };
    WriteFile(signs / "daemon.sh", recordAndSleep(daemonFile));
    const std::pair<int, int> endings[] = {{SIGTERM, 1}, {SIGINT, 1}, {SIGKILL, 128 + SIGKILL}};
    for (const auto& [signal, status] : endings)
    {
        SCOPED_TRACE(signal);
        std::filesystem::remove(pidFile);
        std::filesystem::remove(daemonFile);
        Process run(EncodeWith("sh", "-c '(setsid sh " + signs / "daemon.sh" + " &); " + recordAndSleep(pidFile) +
                                         "' %in %out"));
        ASSERT_TRUE(WaitUntil([&] { return Exists(pidFile) && Exists(daemonFile); }));
        const pid_t processes[] = {std::stoi(ReadFile(pidFile)), std::stoi(ReadFile(daemonFile))};

        // One that has ended may wait as a zombie for a parent that reaps it.
        const auto getIsRunning = [&](pid_t process) {
            std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
            std::string fields;
            return std::getline(stat, fields) && fields.find(") Z ") == std::string::npos;
        };
        ASSERT_TRUE(std::ranges::all_of(processes, getIsRunning));
        run.Signal(signal);
        EXPECT_EQ(run.Wait().status, status);
        EXPECT_TRUE(WaitUntil([&] { return std::ranges::none_of(processes, getIsRunning); }));
        // Only one that is still there: the number of one that has gone may already be another's.
        for (const pid_t process : processes)
            if (getIsRunning(process))
                kill(process, SIGKILL);
        // Only a signal that cannot be caught leaves the folder of the output behind.
        if (signal != SIGKILL)
        {
            EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
        }
    }
}

// A child that the program leaves running, holding its file, ends before the run takes the file: here it would write to
// the file once the file has the output's name.
TEST_F(ExternalProgram, WhatTheProgramLeftRunningChangesNoOutput)
{
    WriteInput();
    const TempFolder signs;
    const std::string output = m_Folder / "out.flac", pid = signs / "pid";
    WriteFile(signs / "later",
              "echo $$ > " + pid + "\nuntil [ -e " + output + " ]; do sleep 0.01; done\necho JUNKJUNK >&3\n");
    Output(EncodeWith("sh", "-c 'cp \"$1\" \"$2\"; exec 3>>\"$2\"; sh " + signs / "later" + " & until [ -s " + pid +
                                " ]; do sleep 0.01; done' sh %in %out"));
    const std::string process = "/proc/" + ReadFile(pid).substr(0, ReadFile(pid).find('\n'));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(process); }));
    EXPECT_TRUE(ReadFile(output) == ReadFile(m_strInput));
}

// What the program left running may have become another user's, which the run's user may not end, as through a program
// that sets its user id: the run still ends, then or when it is stopped, and fails without taking the file.
TEST_F(ExternalProgram, EndsAlsoWhereWhatTheProgramLeftCannotBeEnded)
{
    constexpr uid_t kUser = 4321;
    // A volume of its own, since the usual places for temporary files may take no set-user-id program.
    const SmallVolume volume("tmpfs", 0, kUser);
    const std::string input = volume / "in.wav", home = volume / "home", old = volume / "home/out.flac",
                      pid = volume / "home/pid", root = volume / "root";
    WriteFile(input, MakeWave({}, MakePcm({}, 10'000)));
    std::filesystem::create_directory(home);
    ASSERT_EQ(chown(home.c_str(), kUser, kUser), 0);
    std::filesystem::copy_file(Output({"sh", "-c", "command -v setpriv | tr -d '\\n'"}), root);
    ASSERT_EQ(chmod(root.c_str(), 04755), 0);
    const std::string id = std::to_string(kUser);
    const Command encode = Join(
        {"timeout", "-s", "KILL", "20", "setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "env", "-u",
         "TSAN_OPTIONS", "-u", "LSAN_OPTIONS", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
         "XDG_DATA_HOME=" + home + "/data"},
        Orvane({"encode", "--force", "--encoder", "external", "--set", "Program Path=sh", "--set",
                "Program Parameters=-c 'cp \"$1\" \"$2\"; " + root +
                    " --reuid=0 --regid=0 --clear-groups sleep 600 & echo $! > " + pid + "; sleep 0.2' sh %in %out",
                input, old}));
    for (const bool stopped : {false, true})
    {
        SCOPED_TRACE(stopped);
        WriteFile(old, "precious");
        std::filesystem::remove(pid);
        Process run(encode);
        if (stopped)
        {
            // Once it is another user's, which it is only as the program that it starts.
            ASSERT_TRUE(WaitUntil([&] {
                std::ifstream name("/proc/" + (Exists(pid) ? ReadFile(pid).substr(0, ReadFile(pid).find('\n')) : "0") +
                                   "/comm");
                std::string word;
                return std::getline(name, word) && word == "sleep";
            }));
            run.Signal(SIGTERM);
        }
        const Outcome outcome = run.Wait();
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        kill(std::stoi(ReadFile(pid)), SIGKILL);
        EXPECT_TRUE(ReadFile(old) == "precious");
    }
}

// Nothing that the program holds open reaches the user's program beside its standard streams.
TEST_F(ExternalProgram, HandsOnlyTheStandardStreams)
{
    WriteInput();
    const TempFolder signs;
    WriteFile(signs / "program.py", "import os, shutil, sys\n"
                                    "def is_open(descriptor):\n"
                                    "    try:\n"
                                    "        return os.fstat(descriptor) is not None\n"
                                    "    except OSError:\n"
                                    "        return False\n"
                                    "held = [str(d) for d in range(os.sysconf('SC_OPEN_MAX')) if is_open(d)]\n"
                                    "open(sys.argv[1], 'w').write(' '.join(held))\n"
                                    "shutil.copy(sys.argv[2], sys.argv[3])\n");
    Output(EncodeWith("python3", signs / "program.py" + " " + signs / "open" + " %in %out"));
    EXPECT_EQ(ReadFile(signs / "open"), "0 1 2");
    EXPECT_TRUE(ReadFile(m_Folder / "out.flac") == ReadFile(m_strInput));
}
