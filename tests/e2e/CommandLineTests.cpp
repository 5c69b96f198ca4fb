/*
 * Runs the built orvane program as a child process and judges it from outside: by its exit status,
 * by what it prints and by the files it leaves. A typical test writes a WAVE file to m_strInput,
 * builds a command with Encode or Orvane and hands it to test::Run, whose Outcome carries status,
 * out and err; ExpectFailure takes such an outcome with the words its error must show. Where sound
 * has to survive, the PCM that went into the input is compared with what DecodePcm gets back from
 * the output. The steps of a test share m_Folder, so their order matters: an output that exists is
 * refused without --force, and the folder listings show whether a refused run left something
 * behind.
 */
#include "tests/support/Program.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <sys/stat.h>
#include <unistd.h>

using namespace test;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;

using CommandLine = ProgramTest;

TEST_F(CommandLine, EncodesTheExampleAndSumsUp)
{
    // Encode builds its command around m_strInput, so pointing that at the example changes the
    // input of all three runs below.
    m_strInput = SourcePath("examples/chime.wav");
    const Outcome outcome = test::Run(Encode("chime.flac"));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.out, ContainsRegex("chime.flac: [0-9.]+ KB, [0-9.]+% of the PCM, [0-9]+x real time\n"));
    EXPECT_EQ(outcome.err, "");

    // The two streams are joined so that one comparison covers both: the sum is empty only if
    // neither holds a byte.
    const Outcome quiet = test::Run(Encode("quiet.flac", {"--quiet"}));
    EXPECT_EQ(quiet.out + quiet.err, "");
    EXPECT_THAT(test::Run(Encode("verbose.flac", {"--verbose"})).err, HasSubstr("Blocks: 44100"));
}

// Wrong usage has an exit status of its own, 2, passed as the last argument of ExpectFailure; a
// run that is asked for correctly but cannot be done ends with 1, as the test of the folder name
// that is not UTF-8 shows.
TEST_F(CommandLine, WrongUsageEndsWithTwo)
{
    WriteInput();
    ExpectFailure(test::Run(Orvane({})), "--help", 2);
    ExpectFailure(test::Run(Orvane({"encode", m_strInput})), "OUTPUT", 2);
    ExpectFailure(test::Run(Encode("out.txt")), "names no encoder", 2);
    ExpectFailure(test::Run(Encode("out.flac", {"--encoder", "vorbis"})), "no encoder \"vorbis\"", 2);
    ExpectFailure(test::Run(Encode("out.flac", {"--set", "Quality"})), "KEY=VALUE", 2);
    ExpectFailure(test::Run(Orvane({"encode", "-dash.wav", "out.flac"})),
                  "no option \"-dash.wav\"; \"--\" ends the options", 2);
    // Both commands hold one name only, with "--" after it or before it. The marker must not be
    // counted as a name itself, or the missing OUTPUT would go unnoticed.
    for (const Command& arguments : {Command{"encode", m_strInput, "--"}, Command{"encode", "--", m_strInput}})
        ExpectFailure(test::Run(Orvane(arguments)), "OUTPUT is required", 2);
    // After "--" every word is a name.
    ExpectFailure(test::Run(Orvane({"encode", "--", m_strInput, "out.flac", "--force"})),
                  "there is one name too many: \"--force\"", 2);
    // "-a" looks like an option but counts as a name here, so two names are left over after input
    // and output, and the message takes its plural form.
    ExpectFailure(test::Run(Orvane({"encode", "--", m_strInput, "out.flac", "-a", "b"})),
                  "there are 2 names too many: \"-a\", \"b\"", 2);

    // The extension keeps its meaning, whatever case the setting is written in and however on is spelt.
    for (const auto& [output, setting] : {std::pair{"out.flac", "Ogg=1"},
                                          {"out.flac", "ogg=2"},
                                          {"out.ogg", "Ogg=0"},
                                          {"out.wav", "NOHDR=1"},
                                          {"out.wav", "L24=1"},
                                          {"out.l16", "NOHDR=0"},
                                          {"out.l16", "NOHDR=2"},
                                          {"out.l24", "l16=1"}})
    {
        // The setting is echoed as the user typed it, "ogg=2" and not "Ogg=2", though it is
        // matched without regard to case.
        ExpectFailure(test::Run(Encode(output, {"--set", setting})),
                      std::string("--set ") + setting + " contradicts the extension", 2);
    }
    // Naming the encoder outright does not lift the rule: the name out.flac still rules out Ogg=1.
    ExpectFailure(test::Run(Encode("out.flac", {"--encoder", "flac", "--set", "Ogg=1"})), "contradicts", 2);
    // None of the refusals so far may have created an output, not even an empty one. The runs that
    // follow do write files, so this has to be checked before them.
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
    Output(Encode("out.flac", {"--set", "OGG=0"}));
    // A setting that agrees with the extension is accepted, in capitals too. "fLaC" is the marker
    // that opens a native FLAC stream; an Ogg file would begin with "OggS".
    EXPECT_EQ(ReadFile(m_Folder / "out.flac").substr(0, 4), "fLaC");
    std::filesystem::remove(m_Folder / "out.flac");
    // Only 1 leaves the header out.
    Output(Encode("out.wav", {"--set", "NOHDR=2"}));
    EXPECT_EQ(ReadFile(m_Folder / "out.wav").substr(0, 4), "RIFF");
    std::filesystem::remove(m_Folder / "out.wav");
    EXPECT_THAT(Output(Orvane({"--help"})), HasSubstr("unregister"));
    EXPECT_THAT(Output(Orvane({"--version"})), ContainsRegex("^orvane [0-9.]+\n"));
}

// A name or a program's words are any bytes; the one line shows each as text, and no control character reaches the
// terminal.
TEST_F(CommandLine, AnErrorLineShowsEveryByteAsText)
{
    ExpectFailure(test::Run(Orvane({"encode", m_Folder / "in\xFF\x1B[2J\x9B.wav", m_Folder / "out.wav"})),
                  "in\xC3\xBF\\x1B[2J\\u009B.wav");
    WriteInput();
    // The shell's printf turns \377, \033 and \a into raw bytes on stderr, and exit 3 makes the
    // run fail so that this text is quoted. Unlike in a file name, control characters are not
    // spelt out here: the escape turns into a space and the bell at the end is gone.
    ExpectFailure(
        test::Run(Encode("out.flac", {"--encoder", "external", "--set", "Program Path=sh", "--set",
                                      "Program Parameters=-c 'printf \"a\\377\\033]0;b\\a\" >&2; exit 3' %in %out"})),
        "(its program said: a\xC3\xBF ]0;b)");
}

TEST_F(CommandLine, RefusesWhatIsNotPcmInWave)
{
    // WriteInput has not been called, so there is no file at m_strInput yet.
    ExpectFailure(test::Run(Encode("out.flac")), "No such file");
    WriteFile(m_strInput, "This is no sound at all, however long it goes on.");
    ExpectFailure(test::Run(Encode("out.flac")), "not a WAVE file");
    for (const char* codec : {"pcm_mulaw", "pcm_alaw", "adpcm_ms"})
    {
        // Makes a proper WAVE file whose samples are compressed, so that the refusal can only come
        // from the codec. -y lets ffmpeg overwrite the input of the step before.
        Output({"ffmpeg", "-v", "error", "-y", "-i", SourcePath("examples/chime.wav"), "-c:a", codec, m_strInput});
        ExpectFailure(test::Run(Encode("out.wav")), "neither integer nor floating-point PCM");
    }

    const std::string wave = MakeWave({}, MakePcm({}, 100));
    const size_t data = wave.find("data");
    const std::string other = MakeWave({8, 1, 8000}, "");
    const size_t format = other.find("fmt ");
    // Splices the second file's format chunk in just before the data chunk, so the reader meets
    // 16-bit stereo at 44100 Hz and then 8-bit mono at 8000 Hz. Taking either one silently would
    // risk reading the samples wrongly.
    WriteFile(m_strInput, wave.substr(0, data) + other.substr(format, other.find("data") - format) + wave.substr(data));
    ExpectFailure(test::Run(Encode("out.wav")), "more than one format chunk");

    // "noise!" is exactly one frame, 2 channels of 3 bytes, so the length gives no reason to
    // refuse and only the sample type is left.
    WriteFile(m_strInput, MakeWave({.bits = 24, .floating = true}, "noise!"));
    ExpectFailure(test::Run(Encode("out.wav")), "floating-point samples of 24 bits; only those of 32 and 64");
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
}

// A refusal names what the input is and what the encoder would have taken.
TEST_F(CommandLine, SaysWhatIsWrongWithAFormat)
{
    // Offsets into the plain 44-byte header: 12 bytes of RIFF and WAVE, 8 of chunk header, then
    // the format code at 20, channels at 22, rate at 24, byte rate at 28, block align at 32 and
    // bits at 34.
    constexpr size_t kRateOffset = 24;
    constexpr size_t kBitsOffset = 34;
    // Overwrites two bytes in place, low byte first as WAVE stores them, and leaves the length
    // alone. The rate takes four bytes, but 44100 is below 65536 and its upper two are zero
    // already, so writing a 16-bit 0 makes the whole rate 0.
    const auto withField = [](std::string wave, size_t offset, uint16_t value) {
        return wave.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
    };
    const std::string plain = MakeWave({}, MakePcm({}, 100));
    // Each case pairs an input with an output name, which picks the encoder, and a part of the
    // expected message. Several values lie just past a limit: 9 channels, or 65536 Hz, which is
    // above 65,535 and no multiple of 10. The 33-bit case starts as a 40-bit file, because 33 bits
    // also round up to 5 bytes and the frame size in the header still fits.
    const struct
    {
        std::string wave;
        const char* output;
        const char* words;
    } cases[] = {
        {MakeWave({.bits = 32, .floating = true}, MakePcm({.bits = 32, .floating = true}, 100)), "out.flac",
         "cannot start on 32-bit float, 2 channels, 44100 Hz: FLAC takes integer samples of 8, 16 or 24 bits"},
        {MakeWave({32}, MakePcm({32}, 100)), "out.flac", "32-bit integer, 2 channels, 44100 Hz: FLAC takes integer"},
        {MakeWave({16, 9}, MakePcm({16, 9}, 100)), "out.flac", "9 channels, 44100 Hz: FLAC takes 1 to 8 channels"},
        {MakeWave({16, 2, 65536}, MakePcm({16, 2, 65536}, 100)), "out.flac",
         "65536 Hz: FLAC takes rates up to 65,535 Hz, and multiples of 10 Hz up to 655,350 Hz"},
        {MakeWave({16, 6}, MakePcm({16, 6}, 100)), "out.mp3", "6 channels, 44100 Hz: MP3 takes one or two channels"},
        {MakeWave({.bits = 64, .floating = true}, MakePcm({.bits = 64, .floating = true}, 100)), "out.mp3",
         "64-bit float, 2 channels, 44100 Hz: MP3 takes integer samples of up to 32 bits and 32-bit floats"},
        {MakeWave({8}, MakePcm({8}, 100)), "out.m4a",
         "8-bit integer, 2 channels, 44100 Hz: Apple Lossless takes integer samples of 16, 20, 24 or 32 bits"},
        {MakeWave({32}, MakePcm({32}, 100)), "out.ape",
         "32-bit integer, 2 channels, 44100 Hz: Monkey's Audio takes integer samples of 8, 16 or 24 bits"},
        {MakeWave({8, 40000}, MakePcm({8, 40000}, 2)), "out.aif",
         "8-bit integer, 40000 channels, 44100 Hz: AIFF takes 1 to 32,767 channels"},
        {withField(plain, kRateOffset, 0), "out.wav", "impossible format: 16-bit integer, 2 channels, 0 Hz"},
        {withField(MakeWave({40}, MakePcm({40}, 100)), kBitsOffset, 33), "out.flac",
         "cannot start on 33-bit integer, 2 channels"},
        {withField(plain, kBitsOffset, 65535), "out.wav", "impossible format: 65535-bit integer, 2 channels"},
    };
    for (const auto& c : cases)
    {
        WriteFile(m_strInput, c.wave);
        ExpectFailure(test::Run(Encode(c.output)), c.words);
    }
    ExpectFailure(test::Run(Orvane({"frobnicate"})), "there is no command \"frobnicate\"; the commands are encode,", 2);
    ExpectFailure(test::Run(Orvane({"--frobnicate"})), "there is no option \"--frobnicate\"", 2);

    WriteInput();
    // The folder itself can be created, since Linux takes a name of any bytes but "/" and NUL. The
    // run has to fail on the encoding and not on a folder that is missing.
    const std::string folder = m_Folder / "not \xFF UTF-8";
    std::filesystem::create_directory(folder);
    const Outcome outcome = test::Run(Encode("not \xFF UTF-8/out.flac"));
    EXPECT_EQ(outcome.status, 1);
    // Compares all of stderr, so the message must be a single line with nothing around it. The
    // invalid byte shows as C3 BF, which keeps the message itself valid UTF-8.
    EXPECT_EQ(outcome.err, "orvane: the path " + (m_Folder / "not \xC3\xBF UTF-8") + " is not valid UTF-8\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(CommandLine, ReadsRF64AndPipedWaveAndWarnsOfACutOne)
{
    const std::string pcm = WriteInput();
    const std::string wave = ReadFile(m_strInput);
    // Reads a WAVE file from standard input; the words joined to this choose where ffmpeg writes
    // the WAVE file that it makes.
    const Command convert = {"ffmpeg", "-v", "error", "-y", "-f", "wav", "-i", "-", "-f", "wav"};

    // -rf64 always gives even this small file the RF64 header, which is meant for files past 4 GB,
    // so no huge input is needed.
    Output(Join(convert, {"-rf64", "always", m_strInput}), wave);
    Output(Encode("rf64.wav"));
    // The output has a plain 44-byte header, so all that follows it must be the PCM and nothing
    // more. EXPECT_TRUE on the comparison keeps a failure from printing the binary data.
    EXPECT_TRUE(ReadFile(m_Folder / "rf64.wav").substr(44) == pcm);

    // On a pipe ffmpeg cannot go back to fill in the sizes, so the header claims more than there
    // is. That is normal for piped files and must bring no warning, unlike the cut file below.
    WriteFile(m_strInput, Output(Join(convert, {"-"}), wave));
    EXPECT_EQ(test::Run(Encode("piped.wav")).err, "");
    EXPECT_TRUE(ReadFile(m_Folder / "piped.wav").substr(44) == pcm);

    // A frame is 4 bytes, so cutting 1002 takes 250 whole frames and half of another. The half
    // that is left is dropped as well, hence 1004 bytes fewer in the output.
    WriteFile(m_strInput, wave.substr(0, wave.size() - 1002));
    const Outcome outcome = test::Run(Encode("cut.wav"));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.err, HasSubstr("shorter than its header says"));
    EXPECT_TRUE(ReadFile(m_Folder / "cut.wav").substr(44) == pcm.substr(0, pcm.size() - 1004));

    // This input is both cut short and of a format that the encoder refuses; the error must still
    // give the format as the reason.
    const std::string bytes = MakeWave({8}, MakePcm({8}, 1000));
    WriteFile(m_strInput, bytes.substr(0, bytes.size() - 10));
    ExpectFailure(test::Run(Encode("cut.m4a")), "cannot start on 8-bit integer");
}

TEST_F(CommandLine, RefusesAnInputWithAudioThatItsHeaderLeavesOut)
{
    using namespace std::string_literals;
    const std::string pcm = MakePcm({}, 5000);
    const std::string wave = MakeWave({}, pcm);
    // From "data" to the end, this is a complete second data chunk with its own header, as against
    // bare PCM appended to the file.
    const std::string secondData = wave.substr(wave.find("data"));
    // However little there is of it.
    const std::string shortPcm = pcm.substr(0, 400);
    // The inputs are a header that claims no audio with PCM behind it, PCM after the audio, a
    // second data chunk, and the first two again with only 400 bytes, which is 100 frames.
    for (const std::string& input :
         {MakeWave({}, "") + pcm, wave + pcm, wave + secondData, MakeWave({}, "") + shortPcm, wave + shortPcm})
    {
        WriteFile(m_strInput, input);
        ExpectFailure(test::Run(Encode("out.wav")), "longer than its header says");
    }

    // A chunk of odd size: 11 27 00 00 is 0x2711 with the low byte first, 10,001. The s suffix
    // keeps the zero bytes, at which a plain literal would end. The first trailer below has a pad
    // byte after its first such chunk and none after the second, so both layouts have to be
    // followed.
    const std::string odd = "junk\x11\x27\0\0"s + std::string(10'001, 1);
    for (const std::string& trailer : {odd + '\0' + odd + odd, "ID3" + pcm, std::string(2047, 0)})
    {
        WriteFile(m_strInput, wave + trailer);
        // These trailers are no audio, so the run succeeds and leaves them out. Size alone does
        // not decide: 2047 zero bytes pass here while 400 bytes of PCM are refused above. --force
        // is needed because the loop writes to the same output again.
        Output(Encode("out.wav", {"--force"}));
        EXPECT_TRUE(ReadFile(m_Folder / "out.wav").substr(44) == pcm);
    }
}

// Chunks that hold no audio are passed over unread and unkept, whatever their size or number: the peak memory of
// such an input is that of the plain file.
TEST_F(CommandLine, PassesOverChunksThatHoldNoAudio)
{
    constexpr uint32_t kListBytes = 4'000'000'000;
    constexpr int kSmallChunks = 3'000'000;
    // Spread over 3,000,000 chunks, 32 MiB is about 11 bytes for each, so even a small record kept
    // per chunk would exceed it.
    constexpr long kMostExtraKilobytes = 32 * 1024;
    const std::string pcm = MakePcm({}, 1000);
    const std::string wave = MakeWave({}, pcm);
    const size_t data = wave.find("data");
    const auto writeNumber = [](std::ofstream& file, uint32_t value) {
        file.write(reinterpret_cast<const char*>(&value), sizeof value);
    };
    // Encodes the current input and returns the peak memory in kilobytes, the unit of ru_maxrss on
    // Linux. A new Python process for each call keeps an earlier, larger peak out of the figure.
    // The output is decoded too, because a run that lost its place among the chunks could use
    // little memory and still be wrong.
    const auto getPeak = [&] {
        const std::string peak = Python("import resource, subprocess, sys\n"
                                        "subprocess.run(sys.argv[1:], check=True)\n"
                                        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)",
                                        Encode("out.flac", {"--quiet", "--force"}));
        EXPECT_TRUE(DecodePcm(m_Folder / "out.flac", 16) == pcm);
        return std::stol(peak);
    };
    WriteFile(m_strInput, wave);
    // Measured before the chunks go in, so the limit applies to the growth and not to what the
    // program and its libraries take anyway.
    const long plainPeak = getPeak();

    // A sparse tag of 4 GB, and many small chunks of which one has an odd size and no pad byte.
    const std::function<void(std::ofstream&)> writeChunks[] = {
        [&](std::ofstream& file) {
            file << "LIST";
            writeNumber(file, kListBytes);
            file << "INFO";
            // The four bytes of "INFO" count towards the chunk's size, hence the 4 less. Seeking
            // past the end leaves a hole that the next write closes, so the file is long but takes
            // up hardly any disk space.
            file.seekp(kListBytes - 4, std::ios::cur);
        },
        [&](std::ofstream& file) {
            file << "odd ";
            // The size 3 is odd and the next chunk follows "abc" at once. A reader that skipped a
            // pad byte regardless would land one byte into the next chunk's name and lose its way.
            writeNumber(file, 3);
            file << "abc";
            // Each of these is 10 bytes: the name, the size 2 with its low byte first, and "xy".
            // The length is passed because the text holds zero bytes.
            for (int chunk = 0; chunk < kSmallChunks; ++chunk)
                file.write("junk\2\0\0\0xy", 10);
        },
    };
    for (const auto& writeChunk : writeChunks)
    {
        {
            // The stream lives in a block of its own, so that it is flushed and closed before
            // getPeak starts the encoder on the file.
            std::ofstream file(m_strInput, std::ios::binary | std::ios::trunc);
            file << wave.substr(0, data);
            writeChunk(file);
            file << wave.substr(data);
            // The length must be read while the position is still at the end, before the seek back
            // to the size field at offset 4. RIFF leaves its first 8 bytes out of that size. With
            // the 4 GB tag it comes to a little over 4,000,000,000, still below the cap of
            // 4,294,967,295.
            const auto riffBytes = static_cast<uint64_t>(file.tellp()) - 8;
            file.seekp(4);
            writeNumber(file, static_cast<uint32_t>(std::min<uint64_t>(riffBytes, UINT32_MAX)));
        }
        EXPECT_LT(getPeak() - plainPeak, kMostExtraKilobytes);
    }
}

// The input is only ever read: opening it for writing would break the lease that the test holds on it.
TEST_F(CommandLine, NeverOpensTheInputForWriting)
{
    const std::string pcm = WriteInput();
    // The kernel tells the holder of a lease with SIGIO that it is being broken, and the default
    // action of that signal would end the test program.
    std::signal(SIGIO, SIG_IGN);
    const int input = open(m_strInput.c_str(), O_RDONLY | O_CLOEXEC);
    // A read lease is granted only on a descriptor that is open for reading alone, and it is
    // broken when the file is opened for writing or truncated.
    ASSERT_EQ(fcntl(input, F_SETLEASE, F_RDLCK), 0);
    // While a lease is being broken, F_GETLEASE already reports the type it is to become, so this
    // turns false as soon as a writer tries to open the file.
    const auto getIsLeased = [&] { return fcntl(input, F_GETLEASE) == F_RDLCK; };

    Process run(Encode("out.flac"));
    // A writer's open blocks until the lease is given up, so waiting only for the end of the run
    // could stall. Either event ends the wait, and the next line tells which it was.
    EXPECT_TRUE(WaitUntil([&] { return run.HasEnded() || !getIsLeased(); }));
    EXPECT_TRUE(getIsLeased());
    // Given up before Wait, so that a run blocked on the lease can go on and end.
    fcntl(input, F_SETLEASE, F_UNLCK);
    close(input);
    EXPECT_EQ(run.Wait().status, 0);
    std::signal(SIGIO, SIG_DFL);
    EXPECT_TRUE(DecodePcm(m_Folder / "out.flac", 16) == pcm);
}

TEST_F(CommandLine, TakesAMissingBlockAlignButNoWrongOne)
{
    constexpr size_t kBlockAlignOffset = 32;
    const std::string pcm = MakePcm({24}, 1000);
    // 24-bit stereo makes frames of 6 bytes. Replacing the low byte of the field by 8 contradicts
    // that and is refused; the 0 further down counts as not filled in, and the frame size then
    // follows from bits and channels.
    WriteFile(m_strInput, MakeWave({24}, pcm).replace(kBlockAlignOffset, 1, 1, 8));
    ExpectFailure(test::Run(Encode("out.flac")), "frames of 8 bytes");
    WriteFile(m_strInput, MakeWave({24}, pcm).replace(kBlockAlignOffset, 1, 1, 0));
    Output(Encode("out.flac"));
    EXPECT_TRUE(DecodePcm(m_Folder / "out.flac", 24) == pcm);
}

TEST_F(CommandLine, RefusesARateThatReadersTakeForNegative)
{
    constexpr size_t kRateOffset = 24;
    // Read as signed 32-bit numbers these are -2147483648 and -1, the two ends of the negative
    // range. The message must still show them unsigned, as 2147483648 and 4294967295.
    for (const uint32_t rate : {0x8000'0000u, 0xFFFF'FFFFu})
    {
        std::string wave = MakeWave({}, MakePcm({}, 100));
        WriteFile(m_strInput,
                  wave.replace(kRateOffset, sizeof rate, reinterpret_cast<const char*>(&rate), sizeof rate));
        for (const char* name : {"out.wav", "out.aif", "out.m4a", "out.ape"})
            ExpectFailure(test::Run(Encode(name)), std::to_string(rate) + " Hz, frames of 4 bytes");
    }
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
}

TEST_F(CommandLine, DrawsABarThatFitsTheTerminalAndWipesIt)
{
    WriteInput({}, 100'000);
    // pty.spawn gives the command a terminal. In the shell line the word after the script becomes
    // $0, so "$@" is exactly the encode command. The bar takes 17 of the 18 columns: 12 for the
    // brackets and ten cells, 5 for the percentage. At 65% six cells are filled, as the share is
    // rounded down.
    const std::string screen = Python("import pty, sys; pty.spawn(sys.argv[1:])",
                                      Join({"sh", "-c", "stty cols 18; exec \"$@\"", "sh"}, Encode("out.flac")));
    EXPECT_THAT(screen,
                testing::StartsWith("\r[######    ]  65%\r[##########] 100%\r\033[K" + m_Folder / "out.flac: "));
}

TEST_F(CommandLine, ReplacesAFileOnlyByForce)
{
    const std::string pcm = WriteInput();
    WriteFile(m_Folder / "out.flac", "precious");
    ExpectFailure(test::Run(Encode("out.flac")), "--force");
    // The refusal must come before the old file is touched, not after it has been emptied.
    EXPECT_EQ(ReadFile(m_Folder / "out.flac"), "precious");

    Output(Encode("out.flac", {"--force"}));
    EXPECT_TRUE(DecodePcm(m_Folder / "out.flac", 16) == pcm);

    // Input and output are the same file here, so the old contents must stay readable until the
    // new file is complete.
    Output(Encode("in.wav", {"--force"}));
    EXPECT_TRUE(DecodePcm(m_strInput, 16) == pcm);

    std::filesystem::create_directory(m_Folder / "folder.flac");
    ExpectFailure(test::Run(Encode("folder.flac", {"--force"})), "not a regular file");
    ExpectFailure(test::Run(Encode("missing/out.flac")), "No such file");
    // With its extension this name has 257 bytes, two more than Linux takes for one name. The
    // error must give the name that the user asked for.
    const std::string tooLong = std::string(253, 'a') + ".wav";
    ExpectFailure(test::Run(Encode(tooLong)), "cannot write " + m_Folder / tooLong + ": File name too long");
    EXPECT_THAT(m_Folder.List(), ElementsAre("folder.flac", "in.wav", "out.flac"));
}

// As root, which the tests run as, the old file's owner is kept as well.
TEST_F(CommandLine, ForceKeepsTheOldFilesAccessAndTheLinkToIt)
{
    constexpr uid_t kOtherUser = 4321;
    constexpr gid_t kOtherGroup = 8765;
    const std::string pcm = WriteInput();
    const std::string target = m_Folder / "music/private.flac";
    WriteFile(target, "precious");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(chown(target.c_str(), kOtherUser, kOtherGroup), 0);
    // The link's target is relative, so it is resolved from the folder of the link and not from
    // the one the program runs in.
    std::filesystem::create_symlink("music/private.flac", m_Folder / "link.flac");

    for (const char* name : {"music/private.flac", "link.flac"})
    {
        Output(Encode(name, {"--force"}));
        EXPECT_TRUE(DecodePcm(target, 16) == pcm) << name;
        struct stat status = {};
        ASSERT_EQ(stat(target.c_str(), &status), 0);
        // st_mode holds the type of the file as well as its permissions, so this also checks that
        // a regular file is there.
        EXPECT_EQ(status.st_mode, S_IFREG | 0600) << name;
        EXPECT_EQ(status.st_uid, kOtherUser) << name;
        EXPECT_EQ(status.st_gid, kOtherGroup) << name;
        // The new file must take the place of the link's target. Renaming it over the link would
        // leave the target stale and a regular file where the link was.
        EXPECT_TRUE(std::filesystem::is_symlink(m_Folder / "link.flac")) << name;
        // Puts the old contents back, so that the second round cannot pass on the sound that the
        // first one wrote.
        WriteFile(target, "precious");
    }

    // A link to itself never resolves. The run has to report that and not replace the link, which
    // the listing below still shows.
    std::filesystem::create_symlink("loop.flac", m_Folder / "loop.flac");
    ExpectFailure(test::Run(Encode("loop.flac", {"--force"})),
                  "cannot replace " + m_Folder / "loop.flac" + ": Too many levels of symbolic links");
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav", "link.flac", "loop.flac", "music"));
}

// A user whose data folder they may not write to, as on a read-only volume: what needs nothing there runs, and what
// does says why it cannot.
TEST_F(CommandLine, ADataFolderThatCannotBeWrittenIsNamed)
{
    constexpr uid_t kUser = 4321;
    const TempFolder top("/dev/shm");
    // The user has to pass through this folder to reach the input, but may not create anything
    // directly in it.
    ASSERT_EQ(chmod(top.Path().c_str(), 0755), 0);
    WriteFile(top / "in.wav", MakeWave({}, MakePcm({}, 10'000)));
    for (const char* folder : {"config", "out", "data/orvane/Temp", "data/orvane/Locks"})
        std::filesystem::create_directories(top / folder);
    // Only these two are handed to the user. Everything under data keeps its owner, so the folders
    // there exist but take no new file from the user.
    for (const char* folder : {"config", "out"})
        ASSERT_EQ(chown((top / folder).c_str(), kUser, kUser), 0);
    std::filesystem::permissions(top / "data", std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    // The sanitizers' files of suppressions lie in the test's own folder, which the user cannot read. An encode loads
    // none of the libraries that they are for.
    const auto run = [&](const std::string& output, const std::string& path) {
        // setpriv drops the user, the group and the extra groups, without which the test's own
        // rights would defeat the check. env then sets PATH for orvane, whose own path is given in
        // full, so "/nowhere" hides other programs but not orvane.
        return test::Run({"setpriv", "--reuid=" + std::to_string(kUser), "--regid=" + std::to_string(kUser),
                          "--clear-groups", "env", "-u", "TSAN_OPTIONS", "-u", "LSAN_OPTIONS", "PATH=" + path,
                          "XDG_CONFIG_HOME=" + top / "config", "XDG_DATA_HOME=" + top / "data", BuiltPath("orvane"),
                          "encode", "--quiet", top / "in.wav", top / ("out/" + output)});
    };

    // Has to come first: nothing has been recorded yet and PATH offers nothing, so the run falls
    // back to installing, which needs a lock in the data folder. Once the loop below has made an
    // MP3 with the real PATH, the same "/nowhere" succeeds.
    ExpectFailure(run("out.mp3", "/nowhere"), "installing it failed: its lock cannot be made: Permission denied");
    for (const char* output : {"out.flac", "out.dsf", "out.mp3"})
        EXPECT_EQ(run(output, getenv("PATH")).status, 0) << output;
    // The one that the last run recorded.
    EXPECT_EQ(run("again.mp3", "/nowhere").status, 0);
    ExpectFailure(run("out.m4a", getenv("PATH")), "the alac encoder failed to finish " + top / "out/out.m4a" +
                                                      ": Failed to create temporary file: Permission denied");
    // Nor can the temporary folder be made where it is missing, nor the folder above it.
    std::filesystem::remove(top / "data/orvane/Temp");
    ExpectFailure(run("out.m4a", getenv("PATH")),
                  "the temporary folder " + top / "data/orvane/Temp" + " cannot be made: Permission denied");
    std::filesystem::remove_all(top / "data/orvane");
    const Outcome above = run("out.m4a", getenv("PATH"));
    ExpectFailure(above, "the temporary folder " + top / "data/orvane/Temp" + " cannot be made: Permission denied");
    // ExpectFailure looks for words within the message; this adds that the cause comes last, with
    // nothing appended.
    EXPECT_TRUE(above.err.ends_with("cannot be made: Permission denied\n")) << above.err;
    // Whatever the cause.
    std::filesystem::remove_all(top / "data");
    // With a plain file where the folder should be, the same step fails for another reason, which
    // shows that the message carries the system's own error and not a fixed text.
    WriteFile(top / "data", "not a folder");
    const Outcome file = run("out.m4a", getenv("PATH"));
    ExpectFailure(file, "the temporary folder " + top / "data/orvane/Temp" + " cannot be made: Not a directory");
    EXPECT_TRUE(file.err.ends_with("cannot be made: Not a directory\n")) << file.err;
    EXPECT_THAT(ListFolder(top / "out"), ElementsAre("again.mp3", "out.dsf", "out.flac", "out.mp3"));
}

// The file in the hidden folder is reached through the folder that the run holds open, so that a target whose own
// path and name fit is written, however long the hidden file's path and name would be: in a folder of 4,068 bytes,
// where that path passes 4,095 bytes by the extension's length, and with an extension of 250 bytes.
TEST_F(CommandLine, WritesATargetWhosePathFitsWhateverItsHiddenFilesWouldBe)
{
    const std::string pcm = WriteInput();
    std::string folder = m_Folder.Path();
    constexpr size_t kFolderBytes = 4068;
    // Each round adds a slash and up to 200 letters, which keeps single names below the limit of
    // 255 bytes, and the last round is cut to end at 4,068. The loop runs only while a byte is
    // missing, so the subtraction cannot wrap below zero.
    while (folder.size() < kFolderBytes)
        folder += "/" + std::string(std::min<size_t>(200, kFolderBytes - folder.size() - 1), 'd');
    std::filesystem::create_directories(folder);
    for (const std::string& output :
         {folder + "/x.flac", folder + "/x.abcde", folder + "/x.abcdefghi", m_Folder / ("x." + std::string(250, 'a')),
          m_Folder / ("x." + std::string(253, 'b'))})
    {
        // The names are too long to tell apart in a failure, so the length of the path marks the
        // case.
        SCOPED_TRACE(output.size());
        // Extensions such as "abcde" name no encoder, so it has to be given.
        Output(Orvane({"encode", "--quiet", m_strInput, output, "--encoder", "flac"}));
        EXPECT_TRUE(DecodePcm(output, PcmFormat{}) == pcm);
        std::filesystem::remove(output);
    }
    EXPECT_TRUE(ListFolder(folder).empty());

    // A name that is short where it is read may have a full path that is too long.
    std::string deeper = folder;
    // With the slash and the 6 letters of in.wav, 4092 bytes make the 4099 that the error reports.
    // The folder alone still fits, so cd can enter it.
    while (deeper.size() < 4092)
        deeper += "/" + std::string(std::min<size_t>(200, 4092 - deeper.size() - 1), 'e');
    std::filesystem::create_directories(deeper);
    // The shell gets the folder as $0 and the input as $1. After the copy, shift drops the input,
    // so "$@" is the orvane command alone, run from within the deep folder.
    const Outcome relative =
        test::Run(Join({"sh", "-c", "cd \"$0\" && cp \"$1\" in.wav && shift && exec \"$@\"", deeper, m_strInput},
                       Orvane({"encode", "in.wav", m_Folder / "out.flac"})));
    ExpectFailure(relative, "cannot reach in.wav: its full path would be 4099 bytes, and the system takes 4095");
    EXPECT_FALSE(Exists(m_Folder / "out.flac"));
}

TEST_F(CommandLine, RunsFromAnInstalledTreeAndRegistersItselfAgainWhenThatIsGone)
{
    WriteInput();
    Output({"cmake", "--install", BuiltPath(".."), "--prefix", m_Folder / "prefix"});
    const Outcome installed = test::Run(
        {"env", "LD_DEBUG=files", m_Folder / "prefix/bin/orvane", "encode", m_strInput, m_Folder / "first.flac"});
    EXPECT_EQ(installed.status, 0);
    // LD_DEBUG=files makes the loader write the path of each library it loads to stderr. The
    // installed program must take none from the build folder, or it would only work on the machine
    // that built it.
    EXPECT_EQ(installed.err.find(BuiltPath()), std::string::npos);
    // Whatever the first run registered now points to a tree that is gone. The next run uses the
    // program in the build folder and has to recover without help.
    std::filesystem::remove_all(m_Folder / "prefix");

    Output(Encode("second.flac"));
    EXPECT_EQ(ReadFile(m_Folder / "first.flac"), ReadFile(m_Folder / "second.flac"));
}

// A killed process cannot remove its block of folders, and ids come round again: a run whose id a killed one had, of
// this user or another, still finds its own installation, not one that may be another build or gone.
TEST_F(CommandLine, FindsItsOwnInstallationWhereAKilledProcessOfItsIdLeftItsFolders)
{
    constexpr uid_t kUser = 4321;
    const std::string pcm = WriteInput();
    const TempFolder other("/dev/shm");
    ASSERT_EQ(chmod(other.Path().c_str(), 0777), 0);
    std::filesystem::copy_file(m_strInput, other / "in.wav");
    // Writes a block that points to /nowhere/ under the script's own process id, then replaces
    // itself by the command. execvp keeps the id, as do setpriv and env, so the program finds the
    // planted block under its own number. The file has mode 0600 and belongs to the user running
    // the test, so the run under another user can neither read nor change it.
    const std::string leaveBlockAndRun =
        "import os, sys\n"
        "block = bytearray(24576)\n"
        "block[0] = 1\n"
        "for offset in (4104, 12304):\n"
        "    block[offset:offset + 40] = '/nowhere/'.encode('utf-32-le')\n"
        "name = '/dev/shm/Orvane Process v27 (%d)' % os.getpid()\n"
        "with open(os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 'wb') as file:\n"
        "    file.write(block)\n"
        "os.execvp(sys.argv[1], sys.argv[1:])\n";
    const auto run = [&](const Command& command) {
        const Outcome outcome = test::Run(Join({"/usr/bin/python3", "-c", leaveBlockAndRun}, command));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out + outcome.err, "");
    };

    run({BuiltPath("minimal_host"), BuiltPath("Plugins/libKXEncoder.dylib"), m_Folder / "saw.flac"});
    EXPECT_EQ(DecodePcm(m_Folder / "saw.flac", 16).size(), 88200u);
    run(Join(Encode("own.flac"), {"--quiet"}));
    EXPECT_TRUE(DecodePcm(m_Folder / "own.flac", 16) == pcm);
    // HOME is moved to the open folder because this user needs a place for settings, and the
    // test's own home belongs to someone else.
    run({"setpriv", "--reuid=" + std::to_string(kUser), "--regid=" + std::to_string(kUser), "--clear-groups", "env",
         "HOME=" + other.Path(), BuiltPath("orvane"), "encode", "--quiet", other / "in.wav", other / "out.flac"});
    EXPECT_TRUE(DecodePcm(other / "out.flac", 16) == pcm);
}

TEST_F(CommandLine, ListsTheEncodersAndKeepsNoSettingOfARun)
{
    WriteInput();
    Output(Encode("out.ogg", {"--set", "Quality=1"}));
    // The run before used Quality=1, yet the pattern below expects Quality=6: a value given by
    // --set holds for that run only.
    const std::string list = Output(Orvane({"list"}));
    EXPECT_THAT(list,
                testing::MatchesRegex("flac +flac [^\n]*Quality=6[^\n]*\nwav +wav +-\naiff +aif +-\nalac +m4a +-\n"
                                      "ape +ape +Compression=2000\ndsd +dsf +SampleRate=2822400\n"
                                      "mp3 +mp3 [^\n]*CommandLine=-V 4 --vbr-new[^\n]*\nexternal +- +-\n"));
    Output(Orvane({"unregister"}));
    Output(Orvane({"register"}));
    // Removing the registration and making it again must bring back the same encoders, order and
    // settings.
    EXPECT_EQ(Output(Orvane({"list"})), list);

    // A value shows as it was written, once decoded.
    Python(
        "import os, sqlite3, sys\n"
        "with sqlite3.connect(os.path.expanduser('~/.config/orvane/settings.db')) as store:\n"
        "    store.execute(\"REPLACE INTO settings VALUES (0, 'Plugins\\\\Encoders\\\\MP3 Encoder', 'Settings', ?)\","
        " (sys.argv[1],))",
        {"CommandLine=--tt%20100%2525%7C%3D"});
    // The stored text is decoded once: %2525 becomes %25 and stays so. A second pass would turn it
    // into a bare %.
    EXPECT_THAT(Output(Orvane({"list"})), testing::HasSubstr("CommandLine=--tt 100%25|="));

    // A stored byte that is no UTF-8 is listed as valid text, read as Latin-1 as the clipboard reads it.
    Python(
        "import os, sqlite3, sys\n"
        "with sqlite3.connect(os.path.expanduser('~/.config/orvane/settings.db')) as store:\n"
        "    store.execute(\"REPLACE INTO settings VALUES (0, 'Plugins\\\\Encoders\\\\MP3 Encoder', 'Settings', ?)\","
        " (sys.argv[1],))",
        {"CommandLine=--tt%20caf%E9%20%C3%A9%20%FF"});
    // The reading is chosen byte by byte, not for the whole value: the lone E9 turns into C3 A9,
    // while the C3 A9 beside it is valid already and stays as it is.
    EXPECT_THAT(Output(Orvane({"list"})), testing::HasSubstr("CommandLine=--tt caf\xC3\xA9 \xC3\xA9 \xC3\xBF|"));

    // A control character, stored or read as Latin-1, shows escaped: it neither reaches the terminal nor splits a row.
    Python(
        "import os, sqlite3, sys\n"
        "with sqlite3.connect(os.path.expanduser('~/.config/orvane/settings.db')) as store:\n"
        "    store.execute(\"REPLACE INTO settings VALUES (0, 'Plugins\\\\Encoders\\\\MP3 Encoder', 'Settings', ?)\","
        " (sys.argv[1],))",
        {"CommandLine=--tt%20a%1B%5B2J%0Db%0Ac%09d%7F%C2%9B%9B"});
    const std::string escaped = Output(Orvane({"list"}));
    EXPECT_THAT(escaped, testing::HasSubstr("CommandLine=--tt a\\x1B[2J\\x0Db\\x0Ac\\x09d\\x7F\\u009B\\u009B"));
    // One line for each of the eight encoders. An unescaped 0A in the value would make a ninth.
    EXPECT_EQ(std::count(escaped.begin(), escaped.end(), '\n'), 8) << escaped;

    // Output that cannot be written is a failure, whether the device is full or the stream closed.
    for (const char* redirection : {"> /dev/full", ">&-"})
    {
        for (const Command& command : {Orvane({"list"}), Orvane({"--help"}), Orvane({"--version"})})
        {
            SCOPED_TRACE(command.back() + redirection);
            // Writing to /dev/full fails for lack of space, and >&- starts the program with no
            // standard output. The expected words come from the command without its dashes, so
            // "--help" gives "cannot write the help".
            ExpectFailure(test::Run(Join({"sh", "-c", std::string("\"$@\" ") + redirection, "sh"}, command)),
                          "cannot write the " + command.back().substr(command.back().find_first_not_of('-')));
        }
    }
    // The two refusals differ: aiff has no window to show at all, while flac gets as far as
    // needing a display, which this test expects not to be there.
    ExpectFailure(test::Run(Orvane({"options", "aiff"})), "no options window");
    ExpectFailure(test::Run(Orvane({"options", "flac"})), "no display");
}

TEST_F(CommandLine, ThirtyTwoAtOnceShareANewSettingsStore)
{
    // Every encoder but the one that runs the user's program, the lossless ones first.
    constexpr const char* kExtensions[] = {"flac", "ogg", "wav", "aif", "m4a", "ape", "dsf", "mp3"};
    // The first six extensions are those whose sound is compared byte for byte, so the order of
    // the list matters.
    constexpr size_t kLossless = 6;
    const auto name = [&](size_t i) { return std::to_string(i) + "." + kExtensions[i % std::size(kExtensions)]; };

    const std::string pcm = WriteInput();
    // A list builds each Process in place and never moves it. All 32 are started before the first
    // is waited for, so that they meet at the new settings store.
    std::list<Process> runs;
    for (size_t i = 0; i < 32; ++i)
        runs.emplace_back(Encode(name(i)));

    size_t i = 0;
    for (Process& run : runs)
    {
        const Outcome outcome = run.Wait();
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // The extension repeats every eight runs, so run 14 is a .dsf like run 6 and is compared
        // with it by size. Runs are waited for in order, so the file compared against is already
        // complete.
        if (i % std::size(kExtensions) < kLossless)
        {
            EXPECT_TRUE(DecodePcm(m_Folder / name(i), 16) == pcm) << name(i);
        }
        else
        {
            // DSD is dithered afresh on each run.
            EXPECT_EQ(std::filesystem::file_size(m_Folder / name(i)),
                      std::filesystem::file_size(m_Folder / name(i % std::size(kExtensions))));
        }
        ++i;
    }
}

TEST_F(CommandLine, AnEncodeLoadsNothingItDoesNotUse)
{
    WriteInput();
    const Outcome outcome = test::Run(Join({"env", "LD_DEBUG=files"}, Encode("out.flac")));
    EXPECT_EQ(outcome.status, 0);
    // Shows that the trace was written and names libraries. Without it, the absences checked below
    // would hold for an empty trace too.
    EXPECT_THAT(outcome.err, HasSubstr("libKXEncoder"));
    for (const char* library : {"libcairo", "libpango", "libcurl", "libarchive", "libsoxr"})
        EXPECT_EQ(outcome.err.find(library), std::string::npos) << library;
}

TEST_F(CommandLine, ThePluginExportsFiveFunctions)
{
    // nm lists the defined dynamic symbols sorted by name, and the whole text is compared, so a
    // helper exported by accident fails the test just as a missing function does.
    EXPECT_EQ(Output({"nm", "-D", "--defined-only", "--format=just-symbols", BuiltPath("Plugins/libKXEncoder.dylib")}),
              "Attach\nCreateEncoder\nDetach\nDllRegisterServer\nDllUnregisterServer\n");
}

TEST_F(CommandLine, TheExampleHostEncodes)
{
    Output({BuiltPath("minimal_host"), BuiltPath("Plugins/libKXEncoder.dylib"), m_Folder / "saw.flac"});
    const std::string pcm = DecodePcm(m_Folder / "saw.flac", 16);
    EXPECT_EQ(pcm.size(), 88200u);
    // Checks the contents and not just the length. Bytes 202 to 205 are the 16-bit samples 101 and
    // 102, counted from 0, with the values 100 and 200. The length 4 is given because the text
    // holds zero bytes.
    EXPECT_EQ(pcm.substr(202, 4), std::string("\x64\0\xC8\0", 4));
}
