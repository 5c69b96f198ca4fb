/*
 * Drives the MP3 encoder and the external-program encoder of the built plug-in, mostly with shell
 * scripts in the place of the programs they run, and checks the transcode profiles and their bit
 * rates. An MP3 run goes from a start through buffers of samples to a finish, and the usual script
 * leaves in the output file the arguments and the bytes that it was given, so that one string
 * shows both. An external run goes on by itself after its start; its reports arrive while the main
 * thread's loop runs, and the log keeps them in order. Tests that use relative names first make
 * their own folder the current one, which is a state of the whole process.
 */
#include "core/files/KXFileSystem.h"
#include "encoders/installer/DependencyInstaller.h"
#include "encoders/transcode/MediaTranscodeSettings.h"
#include "encoders/transcode/VideoTranscodeProfile.h"
#include "encoders/writers/CWAVCreator.h"
#include "tests/encoders/PluginTest.h"
#include "tests/support/FileSizeLimit.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
namespace fs = std::filesystem;

namespace
{

// Makes one "name=value" entry of a settings string. The value is escaped, since a bare '|' in it,
// as in the command line "-V 4 | tee X", would read as the start of the next entry.
KXString Setting(const wchar_t* name, const std::string& value)
{
    KXString escaped(value);
    escaped.Hexify();
    return name + (L'=' + escaped);
}

// Replaces a script that is already there, so a test can change what the program does between two
// runs. The permissions come after the write because a new file is not executable by itself.
void WriteScript(const std::string& path, const std::string& body)
{
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

// In place of LAME: a script that writes its other arguments, a line feed and its input into its last argument.
class Mp3Encoder : public PluginTest
{
protected:
    Mp3Encoder()
    {
        // The loop's list is fixed before the first shift, so "last" ends as the last argument
        // while $1 walks through all of them. The last one is not shown, since the name of the
        // output file differs from run to run: "-S - FILE" writes "[-S][-]", a line feed and the
        // samples to FILE.
        SetLame(R"(for last; do [ $# -gt 1 ] && shown="$shown[$1]"; shift; done; { echo "$shown"; cat; } > "$last")");
        DependencyInstaller::RecordInstallation(DependencyInstaller::MP3_ENCODER, KXString(m_strLameFolder));
    }

    void SetLame(const std::string& script) const { WriteScript(m_strLameFolder + "lame", script); }

    // Gives 3, the length of "pcm", as the total. With an unknown total, a command whose samples
    // go behind a header would also hold --ignorelength, and the expected strings would differ.
    std::string EncodeWith(const std::string& commandLine, const PcmFormat& format = {})
    {
        EXPECT_TRUE(EncodeAll(*Create(ENCODER_INDEX_MP3, Setting(L"CommandLine", commandLine)), format, "pcm", 3));
        return ReadFile(m_strOutput);
    }

    // True once no run has left its temporary file behind. It throws if the folder itself does not
    // exist.
    static bool TemporaryFolderIsEmpty() { return fs::is_empty(KXFileSystem::GetDirectoryTempKX().ToFileSystemName()); }

    TempFolder m_Programs;
    // Quotes, a variable, backquotes and a backslash are in the path of LAME in nearly all the MP3
    // tests, so a command that does not quote the path fails them all. It is built from
    // m_Programs, which must stay declared before it.
    std::string m_strLameFolder = m_Programs / "\"odd\" $HOME `place` \\/";
};

class ExternalEncoder : public PluginTest
{
protected:
    // Replaces the encoder of an earlier run, so a test can call this many times. False means that
    // the run was refused and that no end will be reported.
    bool StartRun(const std::string& program, const std::string& parameters, const std::string& source = "in",
                  const std::string& destination = "out")
    {
        m_pEncoder = Create(ENCODER_INDEX_EXTERNAL,
                            Setting(L"Program Path", program) + L'|' + Setting(L"Program Parameters", parameters),
                            destination, &m_Log);
        m_pEncoder->SetInfo(L"Source Filename", ToPath(source));
        // Cleared after the old encoder is gone and just before the start, so that GetEnd cannot
        // take the end of an earlier run for the end of this one.
        m_Log.m_aryCalls.clear();
        return m_pEncoder->StartFileBased();
    }

    // Runs the main thread's loop until the run reports something other than progress, and gives
    // that report. Without one in the time allowed the text is "no end", which matches no expected
    // report.
    std::string GetEnd() { return m_Log.WaitForEnd() ? m_Log.m_aryCalls.back() : "no end"; }

    // Declared before the encoder, so it is destroyed after it: the encoder holds a pointer to
    // this log and may still report while it is being destroyed.
    CallbackLog m_Log;
    Encoder m_pEncoder;
};

using Transcode = PluginTest;

// The order of the bases matters. The first sets the environment variable for the data folder, and
// only then does the second build the host, load the library and record LAME's folder.
struct Mp3EncoderNotUTF8 : DataFolderNotUTF8, Mp3Encoder
{};

} // namespace

TEST_F(Mp3Encoder, BuildsTheCommandAndTheStreamingHeader)
{
    // Samples in the default format are sent without a header, so the command itself must tell
    // LAME their rate and size. The lone "-" is LAME's standard input.
    const std::string raw = "[-r][-s][44100][--bitwidth][16][-]\npcm";
    EXPECT_EQ(EncodeWith("-V 4 --vbr-new"), "[-S][-V][4][--vbr-new]" + raw);
    EXPECT_EQ(EncodeWith("Lame.EXE --preset cbr 128"), "[-S][--preset][cbr][128]" + raw);
    // The words before LAME's name stay in front of it as the program that starts it. The script
    // sees only what follows its own name, so "nice" does not show.
    EXPECT_EQ(EncodeWith("nice lame -b 192"), "[-S][-b][192]" + raw);
    // Every word that names LAME, whatever its folder, letter case or quotes, stands for the LAME in use.
    for (const char* named : {"/usr/bin/lame -b 192", "'/opt/my lame/LAME.exe' -b 192", "nice ./lame.exe -b 192",
                              "nice lame.exe -b 192 2>/dev/null"})
    {
        SCOPED_TRACE(named);
        EXPECT_EQ(EncodeWith(named), "[-S][-b][192]" + raw);
    }
    EXPECT_EQ(EncodeWith("LAME"), "[-S]" + raw);
    // The value of a switch is no name, even where it reads as one.
    EXPECT_EQ(EncodeWith("-V 2 --tt lame --ta Lame.exe -b 192"),
              "[-S][-V][2][--tt][lame][--ta][Lame.exe][-b][192]" + raw);
    EXPECT_EQ(EncodeWith("lame --tc lame"), "[-S][--tc][lame]" + raw);
    // "lame" inside a longer word or among other words of a quoted value does not count as the
    // program's name. If it did, the tag would be cut or replaced by the path to LAME.
    EXPECT_EQ(EncodeWith("--tt \"Blame it\" --ta 'a lame duck' --tc blame -h"),
              "[-S][--tt][Blame it][--ta][a lame duck][--tc][blame][-h]" + raw);

    using namespace std::string_literals;
    // These samples go behind a WAVE header instead of the raw switches. Its data length is the
    // fixed 0x7FFFFFFF and not the 3 bytes that follow. The "s" suffix is needed because the text
    // holds zero bytes, at the first of which a plain literal would end.
    EXPECT_EQ(EncodeWith("-h", {.bits = 24, .channels = 1, .rate = 8000, .extensible = true}),
              "[-S][-h][-]\nRIFF\x23\0\0\x80WAVEfmt \x10\0\0\0\1\0\1\0\x40\x1F\0\0\xC0\x5D\0\0\3\0\x18\0"
              "data\xFF\xFF\xFF\x7Fpcm"s);
}

// The encoder tells LAME how to read what it sends. In a mono mode LAME would take raw stereo for mono samples, so
// it gets a header that says two channels.
// LAME, its output and the temporary file that it writes first are reached by their bytes.
TEST_F(Mp3EncoderNotUTF8, ReachesLameAndItsFilesInFoldersWhoseNamesAreNotUTF8)
{
    const std::string folder = m_Folder / "not \xFF UTF-8/";
    fs::create_directories(folder + "lame/");
    // The copy keeps the permissions of the script, so it can be run from the new folder.
    fs::copy_file(m_strLameFolder + "lame", folder + "lame/lame");
    DependencyInstaller::RecordInstallation(DependencyInstaller::MP3_ENCODER, ToPath(folder + "lame/"));

    const Encoder encoder = Create(ENCODER_INDEX_MP3, Setting(L"CommandLine", "-V 4"), folder + "out.mp3");
    ASSERT_TRUE(EncodeAll(*encoder, {}, "pcm", 3)) << Info(*encoder, L"Last Error");
    EXPECT_EQ(ReadFile(folder + "out.mp3"), "[-S][-V][4][-r][-s][44100][--bitwidth][16][-]\npcm");
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

TEST_F(Mp3Encoder, TheUsersSwitchesAboutTheInputGiveWayToTheEncoders)
{
    const std::string raw = "[-r][-s][44100][--bitwidth][16][-]\npcm";
    // A switch about the input is dropped together with its value, whether that is attached
    // ("-s22.05") or the next word ("-s 22.05"). From a bundle only its letter goes: "-hx" becomes
    // "-h". A word that is the value of another switch stays, as "-x" does after --tt, and so do
    // the switches of a program in front, as in "nice -n 5". The encoder's own -S comes first, so
    // "-Sx" leaves a second one.
    const struct
    {
        const char* switches;
        const char* shown;
    } cases[] = {
        {"-x -V 2 -r", "[-S][-V][2]"},
        {"-hx -s 22.05 --bitwidth 8 --big-endian --unsigned", "[-S][-h]"},
        {"-s22.05 --signed --little-endian --mp1input --mp2input --mp3input --decode --nogap -b 128", "[-S][-b][128]"},
        {"--tt -x --tc '-r' --scale -1 -q 2 -mj", "[-S][--tt][-x][--tc][-r][--scale][-1][-q][2][-mj]"},
        {"nice -n 5 lame -Sx -hV2", "[-S][-S][-hV2]"},
        {"-x 2>/dev/null", "[-S]"},
        {"-m m -m s", "[-S][-m][m][-m][s]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.switches);
        EXPECT_EQ(EncodeWith(c.switches), c.shown + raw);
    }

    // The last mode decides: "-m j -m r" needs the header, while "-m m -m s" above does not. In
    // "-hmr" the r is the value of m and not the switch -r. The -x added to each must go here too,
    // since the header already gives the byte order.
    for (const std::string mode : {"-m m", "-mm", "-m l", "-hmr", "-m j -m r"})
    {
        SCOPED_TRACE(mode);
        const std::string shown = EncodeWith(mode + " -x");
        EXPECT_THAT(shown, testing::StartsWith("[-S]"));
        EXPECT_THAT(shown, HasSubstr("[-]\nRIFF"));
        EXPECT_THAT(shown, testing::Not(HasSubstr("[-x]")));
        EXPECT_THAT(shown, testing::Not(HasSubstr("[-r]")));
    }
}

TEST_F(Mp3Encoder, RefusesMoreThanTwoChannelsAtTheStart)
{
    for (const int channels : {3, 6, 8})
    {
        const Encoder encoder = Create(ENCODER_INDEX_MP3);
        // The start itself must fail, so that the caller learns of it before it sends samples and
        // no output file appears.
        EXPECT_FALSE(Start(*encoder, {.channels = channels})) << channels;
        EXPECT_FALSE(fs::exists(m_strOutput)) << channels;
    }
}

TEST_F(Mp3Encoder, NamesReachLameLiterally)
{
    // With the folder as the current one, a name can be given bare, so "-x" really starts with a
    // dash. A "touch a" run by the shell would also leave its file here, where the list shows it.
    fs::current_path(m_Folder.Path());
    for (const std::string name : {"-x", "\"$(touch a)\" `touch b` \\", "é 🎵"})
    {
        ASSERT_TRUE(EncodeAll(*Create(ENCODER_INDEX_MP3, L"", name), {}, "pcm"));
        EXPECT_THAT(m_Folder.List(), ElementsAre(name));
        fs::remove(name);
    }
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

// LAME's input and output go behind the line, so a line that is more than LAME's one command would give them to
// another command, or hide them in a quote or a comment. Operators that the shell does not read are words of LAME's.
TEST_F(Mp3Encoder, TakesOnlyALineThatIsLamesOneCommand)
{
    fs::current_path(m_Folder.Path());
    // Three kinds are refused: operators that end or join commands, quotes and substitutions left
    // open, and anything that gives LAME another standard input. In "x<X" the x is a word, so the
    // operator applies to standard input as in "<X". "10<X" is refused as well: a shell that reads
    // just one digit as a descriptor, as dash does, takes it for the word 10 followed by "<X".
    for (const char* line : {"-V 4; true",
                             "-V 4 | tee X",
                             "-V 4 && true",
                             "-V 4 || true",
                             "-V 4 & true",
                             "-V 4 &",
                             "lame -V 4; true",
                             "/usr/bin/lame -V 4 | tee X",
                             "'lame' -b 192 | tee X",
                             "(lame -V 4)",
                             "-V 4\ntrue",
                             "-V 4 # note",
                             "--tt 'open",
                             "--tt \"open",
                             "-V 4 \\",
                             "-V 4 <<X",
                             "--tt $(echo",
                             "nice lame -V 4|tee X",
                             "-V 4 >",
                             "lame -V 4 2>",
                             "-V 4 </etc/passwd",
                             "-V 4 0<X",
                             "-V 4 0<>X",
                             "-V 4 10<X",
                             "--tt x<X",
                             "-b 128 <<<pcm"})
    {
        SCOPED_TRACE(line);
        const Encoder encoder = Create(ENCODER_INDEX_MP3, Setting(L"CommandLine", line));
        EXPECT_FALSE(Start(*encoder));
        EXPECT_THAT(Info(*encoder, L"Last Error"), testing::StartsWith("LAME's command line "));
        // A line that ran in spite of the refusal would show here, as the file X or as the output.
        EXPECT_THAT(m_Folder.List(), IsEmpty());
    }
    // LAME's standard input is the samples; other streams may go elsewhere.
    EXPECT_EQ(EncodeWith("-b 128 >X 2>>X 3<X --tt '<x' -q\\<1"),
              "[-S][-b][128][--tt][<x][-q<1][-r][-s][44100][--bitwidth][16][-]\npcm");
    EXPECT_EQ(EncodeWith("--tt 'a; b | c & d' --ta \"(e) && f\" --tc g\\;h"),
              "[-S][--tt][a; b | c & d][--ta][(e) && f][--tc][g;h][-r][-s][44100][--bitwidth][16][-]\npcm");
}

// In double quotes a backslash stays before a character that is not special there, as in a path with backslashes.
TEST_F(Mp3Encoder, TakesAPathToLameInEitherQuotes)
{
    const std::string raw = "[-r][-s][44100][--bitwidth][16][-]\npcm";
    // The name is looked for after the last slash or backslash, once the shell's quoting is
    // undone. The unquoted form doubles each backslash, because the shell would drop a single one.
    for (const char* named : {"\"C:\\lame\\lame.exe\" -b 224", "'C:\\lame\\lame.exe' -b 224",
                              "\"/opt/my lame/LAME\" -b 224", "C:\\\\lame\\\\lame.exe -b 224"})
    {
        SCOPED_TRACE(named);
        EXPECT_EQ(EncodeWith(named), "[-S][-b][224]" + raw);
    }
    // Before a quote or a dollar sign the backslash does go, so the shell's "a\"b\$e" is the title
    // a"b$e.
    EXPECT_EQ(EncodeWith("--tt \"a\\\"b\\$e\" -h"), "[-S][--tt][a\"b$e][-h]" + raw);
}

TEST_F(Mp3Encoder, TwoRunsOfOneThreadKeepApart)
{
    const Encoder first = Create(ENCODER_INDEX_MP3, L"", m_Folder / "é1");
    const Encoder second = Create(ENCODER_INDEX_MP3, L"", m_Folder / "é2");
    // The second start of the first encoder gives up the run that its first start began. The two
    // runs then overlap in one thread, so temporary names made from the thread alone would collide
    // and mix "one" with "two".
    ASSERT_TRUE(Start(*first) && Start(*first) && Start(*second) && Feed(*first, "one") && Feed(*second, "two"));
    ASSERT_TRUE(first->FinishBufferBased() && second->FinishBufferBased());
    EXPECT_THAT(ReadFile(m_Folder / "é1"), testing::EndsWith("\none"));
    EXPECT_THAT(ReadFile(m_Folder / "é2"), testing::EndsWith("\ntwo"));
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

TEST_F(Mp3Encoder, NoFailedRunReplacesTheDestination)
{
    const std::string destination = m_Folder / "é";
    WriteFile(destination, "precious");
    Encoder encoder = Create(ENCODER_INDEX_MP3, L"", destination);
    // Without a start there is no run, so both samples and a finish are refused.
    EXPECT_FALSE(Feed(*encoder, "pcm"));
    EXPECT_FALSE(encoder->FinishBufferBased());

    const std::string write = R"(for last; do :; done; echo half > "$last"; )";
    // The ways to fail, in order: a bad exit status, death by a signal, a clean exit before the
    // input was read, and a clean exit that wrote no output. The first three also leave "half" in
    // the file they were given, which must not reach the destination.
    for (const std::string& script :
         {write + "cat > /dev/null; exit 1", write + "kill -KILL $$", write + "exit 0", std::string("cat > /dev/null")})
    {
        SCOPED_TRACE(script);
        SetLame(script);
        ASSERT_TRUE(Start(*encoder));
        // The result is not checked, as it depends on when the script ends. A million bytes are
        // more than a pipe usually holds, so a script that leaves its input unread cannot have
        // taken them all unnoticed.
        Feed(*encoder, std::string(1'000'000, 'x'));
        EXPECT_FALSE(encoder->FinishBufferBased());
        EXPECT_NE(Info(*encoder, L"Last Error"), "");
    }

    SetLame(write + "cat > /dev/null");
    ASSERT_TRUE(Start(*encoder));
    // Destroyed in the middle of a run, the encoder must drop the run and its temporary file
    // rather than finish it.
    encoder.reset();
    EXPECT_FALSE(EncodeAll(*Create(ENCODER_INDEX_MP3, L"", m_Folder / "missing/é"), {}, "pcm"));
    EXPECT_EQ(ReadFile(destination), "precious");
    EXPECT_TRUE(TemporaryFolderIsEmpty());
}

TEST_F(Mp3Encoder, AFileThatLameCouldNotCompleteIsAFailure)
{
    // Like LAME, the script does not notice that its last bytes found no room.
    SetLame(R"(for last; do :; done; cat > /dev/null; head -c 100000 /dev/zero > "$last"; exit 0)");
    const Encoder encoder = Create(ENCODER_INDEX_MP3);
    EXPECT_TRUE(EncodeAll(*encoder, {}, "pcm"));
    EXPECT_EQ(fs::file_size(m_strOutput), 100'000u);

    // One byte less than the script writes. Its "exit 0" hides the failure of head, so the exit
    // status alone cannot tell the encoder that the file was cut short.
    const FileSizeLimit limit(99'999);
    EXPECT_FALSE(EncodeAll(*encoder, {}, "pcm"));
    EXPECT_EQ(Info(*encoder, L"Last Error"), "LAME ran out of room.");
}

TEST_F(Mp3Encoder, NoAudioIsLeftBehindTheLengthInTheStreamingHeader)
{
    const Encoder encoder = Create(ENCODER_INDEX_MP3, L"CommandLine=-h");
    // 1 << 31 is one more than the 0x7FFFFFFF that the header can state, so LAME would stop one
    // byte early if it believed the header. An unknown total may turn out as long, and is treated
    // alike.
    for (const int64_t total : {int64_t{1} << 31, kUnknownTotalBytes})
    {
        ASSERT_TRUE(EncodeAll(*encoder, {.channels = 1}, "pcm", total));
        EXPECT_THAT(ReadFile(m_strOutput), testing::StartsWith("[-S][-h][--ignorelength][-]"));
    }

    // Refused before it is read.
    unsigned char byte = 0;
    // A total of 1 adds no --ignorelength, so the header's length holds for this run. One byte is
    // sent here, and INT32_MAX more would make 2147483648, one beyond it. The buffer really has
    // one byte, so the call must refuse by the length alone, before it touches the data.
    ASSERT_TRUE(Start(*encoder, {.channels = 1}, 1) && Feed(*encoder, "x"));
    EXPECT_FALSE(encoder->EncodeBufferBased(&byte, INT32_MAX));
    EXPECT_FALSE(encoder->FinishBufferBased());
}

TEST_F(Mp3Encoder, EstimatesFromNormalisedSettingsOrTheProfile)
{
    // The case of a letter counts: "-V 2" gives Mode=1 and 230, "-v 2" gives Mode=2 and 160. A
    // profile overrides the settings: Mode=0 at 64 with profile 7 is estimated at 165 and comes
    // back as Mode=1.
    const struct
    {
        const wchar_t* settings;
        const wchar_t* profile;
        const char* estimate;
        const char* afterwards;
    } cases[] = {
        {L"CommandLine=-V 2 --vbr-new", nullptr, "230", "Mode=1"},
        {L"CommandLine=-v 2 --vbr-new", nullptr, "160", "Mode=2"},
        {L"Mode=0|Bitrate=192 kbps", nullptr, "192", "Mode=0"},
        {L"Mode=3|Bitrate=64", nullptr, "160", "ForceCBR=1"},
        {L"", L"3", "128", "CommandLine=lame.exe%20--preset%20cbr%20128%20--id3v1-only"},
        {L"Mode=0|Bitrate=64", L"7", "165", "Mode=1"},
    };
    for (const auto& c : cases)
    {
        const Encoder encoder = Create(ENCODER_INDEX_MP3, c.settings);
        // Without a profile this is switched off, so that the settings alone decide the estimate.
        encoder->SetInfo(L"Auto Config", c.profile ? L"1" : L"0");
        encoder->SetInfo(L"Auto Config For", c.profile);
        EXPECT_EQ(Info(*encoder, L"Estimated Bitrate"), c.estimate);
        EXPECT_THAT(Info(*encoder, L"Settings"), HasSubstr(c.afterwards));
    }
}

TEST_F(Mp3Encoder, ServesTheWaveWriterOrFailsIt)
{
    unsigned char pcm[] = {'a', 'b', 'c', 'd'};
    CWAVCreator writer;
    writer.m_bMP3Output = true;
    // The writer cannot make MP3 output until the plug-in is registered. The same call succeeds
    // after DllRegisterServer below, so the order of the two is the test.
    EXPECT_EQ(writer.CreateWAV(KXString(m_Folder / "song.wav"), {}, 4), -1);

    Call("DllRegisterServer");
    ASSERT_EQ(writer.CreateWAV(KXString(m_Folder / "song.wav"), {}, 4), 0);
    EXPECT_EQ(writer.WritePCMData(pcm, 4), 0);
    EXPECT_EQ(writer.FinalizeWAV(), 0);
    EXPECT_THAT(m_Folder.List(), ElementsAre("song.mp3"));
    EXPECT_THAT(ReadFile(m_Folder / "song.mp3"), testing::EndsWith("]\nabcd"));

    // A dot in a folder's name starts no extension.
    ASSERT_EQ(writer.CreateWAV(KXString(m_Folder / "a.b/song"), {}, 0), 0);
    EXPECT_EQ(writer.FinalizeWAV(), 0);
    EXPECT_TRUE(Exists(m_Folder / "a.b/song.mp3"));

    SetLame("exit 1");
    // Far more than a pipe usually holds, so the write itself must notice that LAME has gone. A
    // few bytes could vanish into the pipe, and only the end would fail.
    std::vector<unsigned char> much(1'000'000);
    ASSERT_EQ(writer.CreateWAV(KXString(m_Folder / "song.wav"), {}, -1), 0);
    EXPECT_EQ(writer.WritePCMData(much.data(), std::ssize(much)), -1);
    EXPECT_EQ(writer.FinalizeWAV(), -1);
}

TEST_F(ExternalEncoder, NamesArriveLiterallyUnderAnyQuoting)
{
    fs::current_path(m_Folder.Path());
    // Kept apart from the current folder, so that the list of that folder holds just what the runs
    // leave there.
    const TempFolder programs;
    const std::string program = programs / "\"odd\" $HOME `name` \\";
    WriteScript(program, "printf '[%s]' \"$@\" > arguments");

    // Each part would act if the shell read it: quotes, two commands, a pattern, and a line feed
    // that would start "touch f". The "%out" in it must stay as it is, so a name that was put in
    // is not searched for placeholders again.
    const std::string name = "a  'b' \"c\" $(touch d) `touch e` \\ %out *\n touch f";
    // Placeholders match in any letter case, and "-out" arrives as "./-out" so that no program
    // takes it for a switch. In the comment "# %in" the name's line feed must not end the comment
    // and run the rest. The apostrophe of "it's" in a comment opens no quote, so the '%in' on the
    // next line is still seen as quoted; after ")" a "#" starts a comment too.
    const std::pair<const char*, std::string> cases[] = {
        {"%IN %Out -b 128", "[" + name + "][./-out][-b][128]"},
        {"\"%in\" '%out'", "[" + name + "][./-out]"},
        {"\"it's %in.\" 'say \"%in\"' x%outx", "[it's " + name + ".][say \"" + name + "\"][x./-outx]"},
        {"\"$(printf %s %in)\" \"`printf %s '%in'`\" \\%out # %in", "[" + name + "][" + name + "][\\./-out]"},
        {"%out # it's\nprintf '[%s]' '%in' >> arguments", "[./-out][" + name + "]"},
        {"%out; (true)#it's\nprintf '[%s]' '%in' >> arguments", "[./-out][" + name + "]"},
    };
    for (const auto& [parameters, expected] : cases)
    {
        SCOPED_TRACE(parameters);
        ASSERT_TRUE(StartRun(program, parameters, name, "-out"));
        EXPECT_EQ(GetEnd(), "finished");
        EXPECT_EQ(ReadFile("arguments"), expected);
        EXPECT_THAT(m_Folder.List(), ElementsAre("arguments"));
    }

    // The body of a here-document is not followed, but what comes after one still runs no file name.
    ASSERT_TRUE(StartRun(program, "%out; cat <<E >/dev/null\nit's\nE\n: '%in'", name, "-out"));
    EXPECT_EQ(GetEnd(), "finished");
    EXPECT_THAT(m_Folder.List(), ElementsAre("arguments"));
}

// The command reaches the shell with the names' own bytes.
TEST_F(ExternalEncoder, ReachesFilesInAFolderWhoseNameIsNotUTF8)
{
    const std::string folder = m_Folder / "not \xFF UTF-8/";
    fs::create_directories(folder);
    WriteFile(folder + "in", "audio");
    ASSERT_TRUE(StartRun("cp", "%in %out", folder + "in", folder + "out"));
    EXPECT_EQ(GetEnd(), "finished");
    EXPECT_EQ(ReadFile(folder + "out"), "audio");
}

TEST_F(ExternalEncoder, OnlyACleanExitIsFinished)
{
    // Both placeholders are required. With one missing, the run is refused before anything starts.
    EXPECT_FALSE(StartRun("true", "%in"));
    EXPECT_FALSE(StartRun("true", "%out"));

    // The parameters are read by the shell, so "exit 2" ends that shell and its status is the one
    // reported, not that of "true".
    ASSERT_TRUE(StartRun("true", "%in %out; exit 2"));
    EXPECT_EQ(GetEnd(), "failed 2 External encoder failed.");
    // A shell's way to state death by a signal: 128 plus the signal's number, here 9.
    ASSERT_TRUE(StartRun("true", "%in %out; kill -KILL $$"));
    EXPECT_EQ(GetEnd(), "failed 137 External encoder failed.");

    // A host that has its children reaped for it never learns how they ended.
    std::signal(SIGCHLD, SIG_IGN);
    ASSERT_TRUE(StartRun("true", "%in %out"));
    EXPECT_EQ(GetEnd(), "failed 255 External encoder failed.");
    // The setting belongs to the whole process. Left in place, it would hide the exit status of
    // programs in later tests.
    std::signal(SIGCHLD, SIG_DFL);
}

namespace
{

// A process that should have gone fails the test, and goes. One that has gone is left alone: its number may already be
// another's.
void EndIfLeft(pid_t pid)
{
    // A process that has ended but has not been reaped still has its entry here, so it counts as
    // left. The answer is kept, so that the check and the kill go by the same look.
    const bool left = Exists("/proc/" + std::to_string(pid));
    EXPECT_FALSE(left) << pid;
    if (left)
        kill(pid, SIGKILL);
}

} // namespace

// Whatever the program leaves running, in its group or out of it, is gone when its end is reported, so that nothing of
// it changes the file that the host then takes.
TEST_F(ExternalEncoder, WhatTheProgramLeftRunningEndsBeforeItsEnd)
{
    const TempFolder signs;
    const std::string pids = signs / "pids", stay = signs / "stay", polite = signs / "polite", asked = signs / "asked";
    // Writes its own number, then becomes the sleep by exec, which keeps that number. So the
    // number in the file is that of the process that must be gone.
    WriteScript(stay, "echo $$ >> " + pids + "\n[ \"$1\" = stop ] && kill -STOP $$\nexec sleep 600");
    // One that ends when asked, and says so.
    WriteScript(polite, "trap 'echo $$ >> " + asked + "; exit 0' TERM\necho $$ >> " + pids + "\nsleep 600 & wait");
    const struct
    {
        const char* name;
        std::string leaves;
        int processes = 1;
        // Each is asked to end before it is made to, also one that comes to the watcher only once its parent ended.
        bool asksFirst = false;
    } cases[] = {
        {"in its group", stay + " &"},
        {"in a session of its own", "setsid " + stay + " &"},
        {"daemonised", "(setsid " + stay + " &)"},
        {"daemonised by a double fork", "(setsid sh -c '" + stay + " &' &)"},
        {"deaf to a request to end", "setsid sh -c \"trap '' TERM; exec " + stay + "\" &"},
        {"stopped", stay + " stop &"},
        {"holding the file open", stay + " 3>>\"$2\" &"},
        {"several", stay + " & setsid " + stay + " & (setsid " + stay + " &)", 3},
        {"below one of a session of its own", "(setsid sh -c '" + polite + " & wait' &)", 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both files are only appended to by the scripts, so numbers from the case before would be
        // counted again.
        WriteFile(pids, "");
        WriteFile(asked, "");
        // The program ends only when the file holds as many numbers as the case expects. If it
        // ended sooner, a process might not have started yet, and the test would find nothing left
        // and prove nothing.
        WriteScript(signs / "program", "cp \"$1\" \"$2\"\n" + c.leaves + "\nuntil [ $(wc -l < " + pids + ") -ge " +
                                           std::to_string(c.processes) + " ]; do sleep 0.01; done");
        WriteFile(m_Folder / "in", "audio");
        ASSERT_TRUE(StartRun(signs / "program", "%in %out", m_Folder / "in", m_strOutput));
        EXPECT_EQ(GetEnd(), "finished");
        std::istringstream left(ReadFile(pids));
        int count = 0;
        for (pid_t pid; left >> pid; ++count)
            EndIfLeft(pid);
        // Guards the loop above, which would pass without a check if no number could be read.
        EXPECT_EQ(count, c.processes);
        if (c.asksFirst)
        {
            EXPECT_EQ(ReadFile(asked), ReadFile(pids));
        }
        EXPECT_EQ(ReadFile(m_strOutput), "audio");
    }
}

TEST_F(ExternalEncoder, AStopLeavesNoProcess)
{
    // Two processes that are hard to end: one ignores the request to end, the other moves to a
    // session of its own. Through exec both keep the number that $! gives, and the output file
    // serves to pass these numbers to the test.
    ASSERT_TRUE(StartRun("true",
                         "%in; (trap '' TERM; exec sleep 600) & echo $! > %out; "
                         "(exec setsid sleep 600) & echo $! >> %out; wait",
                         "in", m_strOutput));
    // Stopping sooner could catch the shell before both processes exist. The loop must be run here
    // for the first progress report to arrive.
    ASSERT_TRUE(WaitUntil([this] {
        platform::RunLoop::RunOnce(0);
        return !m_Log.m_aryCalls.empty() && Exists(m_strOutput) && ReadFile(m_strOutput).ends_with("\n") &&
               std::ranges::count(ReadFile(m_strOutput), '\n') == 2;
    }));
    EXPECT_EQ(m_Log.m_aryCalls.front(), "10%");

    // The end is reported before this call returns, as the next line reads it without running the
    // loop again.
    EXPECT_TRUE(m_pEncoder->StopFileBased());
    EXPECT_EQ(m_Log.m_aryCalls.back(), "failed -1 Canceled");

    std::istringstream left(ReadFile(m_strOutput));
    for (pid_t pid; left >> pid;)
        EndIfLeft(pid);
}

TEST_F(Transcode, KnowsItsProfiles)
{
    std::vector<int> unknown;
    // Goes past both ends of the known numbers, so the list also pins the first and the last of
    // them, 0 and 63.
    for (int value = -2; value <= 64; ++value)
    {
        if (MediaTranscodeSettings::GetMediaTranscodeProfileFromInt(value) == -1)
            unknown.push_back(value);
    }
    EXPECT_THAT(unknown, ElementsAre(-2, -1, 23, 24, 28, 29, 56, 58, 59, 64));
    // The whole text must be a number: empty text, a sign, a trailing letter and a number too
    // large for an int all give -1. A leading zero is accepted.
    for (const wchar_t* text : {L"", L"+3", L"3a", L"99999999999"})
        EXPECT_EQ(MediaTranscodeSettings::GetMediaTranscodeProfileFromString(text), -1);
    EXPECT_EQ(MediaTranscodeSettings::GetMediaTranscodeProfileFromString(L"03"), 3);

    VideoTranscodeProfile dvd = VideoTranscodeProfile::LookupProfileForMediaProfileEnum(48);
    EXPECT_STREQ(dvd.m_strName.Get(), L"MPEG2/DVD AutoFPS Stream");
    EXPECT_EQ(std::tuple(dvd.m_nContainerSetting, dvd.m_nHeight, dvd.m_nVideoFlags, dvd.m_nAudioBitrate),
              std::tuple(4, 480, 1, 224));
    // A width of 0 is not valid with the flags 1 that the profile came with, but the same width is
    // valid with the flags 2.
    dvd.m_nWidth = 0;
    EXPECT_FALSE(dvd.GetIsValid());
    dvd.m_nVideoFlags = 2;
    EXPECT_TRUE(dvd.GetIsValid());
}

TEST_F(Transcode, GivesTheAudioBitRate)
{
    // 777 is the caller's own rate. It comes back for a profile that sets none, so 2 gives 64000
    // while 5 gives 777.
    for (const auto& [profile, expected] :
         {std::pair{0, 777}, {2, 64000}, {5, 777}, {22, 777}, {38, 777}, {55, 400000}})
        EXPECT_EQ(MediaTranscodeSettings(profile, false).GetAudioBitsPerSecond(777), expected) << profile;

    MediaTranscodeSettings pcm(25, false);
    // For PCM the rate is computed from the format: index 4 stands for 96000, times 24 bits, times
    // 6 channels, is 13824000.
    pcm.Init(25, false, /*sampleRateIndex=*/4, 24, 0, false, 6, false);
    EXPECT_EQ(pcm.GetAudioBitsPerSecond(777), 96000 * 24 * 6);
    // Index 9 is known and 10 is not. An unknown index counts as a rate of 0, so the result is 0
    // and not the caller's 777.
    for (const auto& [index, rate] : {std::pair{9, 1'411'200}, {10, 0}})
    {
        pcm.Init(25, false, index, 16, 0, false, 1, false);
        EXPECT_EQ(pcm.GetAudioBitsPerSecond(777), rate * 16) << index;
    }
    EXPECT_THAT(pcm.GetLameCommandLine().ToUTF8(), IsEmpty());

    // The encoders below are found by their names, which needs the plug-in to be registered first.
    Call("DllRegisterServer");
    for (const auto& [name, expected] :
         {std::pair{L"FLAC Encoder", 900'000}, {L"Uncompressed Wave", 1'411'200}, {L"AIFF Encoder", 1'411'200}})
    {
        MediaTranscodeSettings settings(22, false);
        // Profile 22 by itself gives the caller's 777, as above. Once an encoder is named, the
        // estimate comes from that encoder, which also has to be told the profile's number.
        settings.SetProperty(L"AudioEncoder", name);
        EXPECT_EQ(settings.GetAudioBitsPerSecond(777), expected);
        EXPECT_EQ(settings.GetEncoderPlugin()->GetInfo(L"Auto Config For"), L"22");
    }
}
