/*
 * Encodes generated PCM with the program under test and judges the files by what other tools read
 * from them. The parameterised test takes each row of a table through encoding, decoding and a
 * byte comparison. The remaining tests cover metadata blocks, channel order, DSD length,
 * headerless samples and Ogg pages. The fixture holds one input file, so it has to be written
 * before an encode that depends on it.
 */
#include "tests/support/Program.h"

using namespace test;
using testing::HasSubstr;
using testing::Not;

namespace
{

// Fields left out of a row take the values given here, so {"flac", {16, 8, 22050}} runs 10'001
// frames of Music without any --set argument.
struct Trip
{
    const char* extension;
    PcmFormat format;
    size_t frames = 10'001;
    Signal signal = Signal::Music;
    const char* setting = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Trip's namespace; without
// it a failing row is printed as raw bytes.
void PrintTo(const Trip& trip, std::ostream* stream)
{
    *stream << trip.extension << ", " << trip.format << ", " << trip.frames << " frames";
}

constexpr PcmFormat kCD;

// Rate, channels, bits and frames as a reader of the headers alone counts them.
std::string ReadHeaders(const std::string& path)
{
    // The length is a floating-point number of seconds, so it is multiplied back and rounded: 4097
    // frames at 8000 Hz are 0.512125 s, which gives 4097 again.
    return Python("import mutagen, sys\n"
                  "info = mutagen.File(sys.argv[1]).info\n"
                  "print(info.sample_rate, info.channels, info.bits_per_sample, round(info.length * info.sample_rate))",
                  {path});
}

// Positional formats give bits, channels and rate in that order. Several frame counts sit on or
// one beside a multiple of 4096 or 73'728, such as 4095, 4096 and 4097. Ogg without any frames is
// covered by AnOggStreamEndsOnItsLastPage instead.
constexpr Trip kTrips[] = {
    {"flac", kCD, 0},
    {"flac", kCD, 1},
    {"flac", kCD, 150'001},
    {"flac", {8, 1, 8000}, 4097},
    {"flac", {16, 3, 48000}, 4096, Signal::Square, "Quality=0"},
    {"flac", {24, 2, 192000}, 4095, Signal::Noise, "Quality=12"},
    {"flac", {.bits = 24, .channels = 6, .rate = 96000, .extensible = true}, 20'001, Signal::Music, "Verify=1"},
    {"flac", {16, 8, 22050}},
    {"ogg", kCD, 1},
    {"ogg", {24, 5, 88200}, 30'001},

    {"wav", kCD, 0},
    {"wav", kCD, 1},
    {"wav", {8, 1, 11025}},
    {"wav", {.bits = 24, .channels = 7, .rate = 48000, .extensible = true}, 20'001},
    {"wav", {32, 8, 384000}, 999, Signal::Noise},
    {"wav", {.bits = 32, .floating = true}},
    {"wav", {.bits = 64, .channels = 4, .floating = true, .extensible = true}},

    {"aif", kCD, 0},
    {"aif", kCD, 1},
    {"aiff", kCD, 150'001},
    {"aif", {8, 1, 22050}, 1001, Signal::Noise},
    {"aif", {24, 1, 96000}},
    {"aif", {.bits = 24, .channels = 5, .rate = 48000, .extensible = true}, 20'001},
    {"aif", {32, 8, 2822400}, 999, Signal::Noise},

    {"m4a", kCD, 1},
    {"m4a", kCD, 150'001},
    {"m4a", kCD, 4096, Signal::Silence},
    {"m4a", kCD, 5 * 4096, Signal::IdenticalChannels},
    {"m4a", {16, 1, 8000}, 4095, Signal::Square},
    {"m4a", {24, 2, 192000}, 4097, Signal::Noise},
    {"m4a", {16, 3, 48000}},
    {"m4a", {.bits = 24, .channels = 6, .rate = 96000, .extensible = true}, 20'001},
    {"m4a", {32, 2, 384000}, 9999, Signal::Noise},

    {"ape", kCD, 1},
    {"ape", kCD, 150'001},
    {"ape", kCD, 73'728, Signal::Silence, "Compression=1000"},
    {"ape", {8, 1, 8000}, 73'729, Signal::IdenticalChannels, "Compression=3000"},
    {"ape", {16, 1, 48000}, 73'727, Signal::Square, "Compression=2000"},
    {"ape", {.bits = 24, .rate = 96000, .extensible = true}, 20'001, Signal::Noise, "Compression=4000"},
};

struct RoundTrip : ProgramTest, testing::WithParamInterface<Trip>
{};

using FlacFile = ProgramTest;
using M4aFile = ProgramTest;
using DsfFile = ProgramTest;
using RawFile = ProgramTest;

} // namespace

TEST_P(RoundTrip, ComesBackBitForBit)
{
    const Trip& trip = GetParam();
    const std::string extension = trip.extension;
    const std::string pcm = WriteInput(trip.format, trip.frames, trip.signal);
    Output(Encode("out." + extension, trip.setting ? Command{"--set", trip.setting} : Command{}));

    const std::string path = m_Folder / ("out." + extension);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both buffers on a mismatch, and a
    // row can hold 150'001 frames.
    EXPECT_TRUE(DecodePcm(path, trip.format) == pcm);
    EXPECT_EQ(Probe(path, "sample_rate"), std::to_string(trip.format.rate));
    if (extension == "flac" || extension == "ogg" || extension == "wav" || extension.starts_with("aif"))
    {
        const PcmFormat& format = trip.format;
        EXPECT_EQ(ReadHeaders(path), std::to_string(format.rate) + " " + std::to_string(format.channels) + " " +
                                         std::to_string(format.bits) + " " + std::to_string(trip.frames) + "\n");
    }
    if (extension == "flac" || extension == "ogg")
    {
        EXPECT_EQ(ReadFile(path).substr(0, 4), extension == "ogg" ? "OggS" : "fLaC");
        // Decodes the whole file without writing it and compares the result with the MD5 sum in
        // the stream's header.
        Output({"flac", "-t", path});
    }
}

INSTANTIATE_TEST_SUITE_P(, RoundTrip, testing::ValuesIn(kTrips));

TEST_F(FlacFile, HasSeekTableAndPaddingUnlessToldOtherwise)
{
    const auto listBlocks = [this](int seconds, const Command& options) {
        WriteInput({16, 1, 40960}, 40960 * seconds, Signal::Square);
        Output(Encode("out.flac", Join({"--force"}, options)));
        return Output({"metaflac", "--list", m_Folder / "out.flac"});
    };
    EXPECT_THAT(listBlocks(2, {}), AllOf(HasSubstr("seek points: 1\n"), HasSubstr("point 0: sample_number=40960,"),
                                         HasSubstr("(PADDING)\n  is last: true\n  length: 4096\n")));
    // The count is not one per second: ten seconds give 10 points, one second more gives 100.
    EXPECT_THAT(listBlocks(10, {}), HasSubstr("seek points: 10\n"));
    EXPECT_THAT(listBlocks(11, {}), HasSubstr("seek points: 100\n"));
    EXPECT_THAT(listBlocks(1, {"--set", "AddST=0", "--set", "AddPB=0"}),
                AllOf(Not(HasSubstr("SEEKTABLE")), Not(HasSubstr("PADDING"))));
}

// ffmpeg's 6.1 has the back centre before the side pair, but its layout with a back pair has the
// pair first. The channelmap filter therefore reorders the decoded channels, and only then can the
// bytes be compared with the raw input.
TEST_F(M4aFile, TheSidesOfSixPointOneBecomeItsSurroundPair)
{
    const TempFolder folder;
    WriteFile(folder / "pcm", MakePcm({.channels = 7}, 1000));
    Output({"ffmpeg", "-v", "error", "-f", "s16le", "-ch_layout", "6.1", "-i", folder / "pcm", m_strInput});
    Output(Encode("out.m4a"));

    // ffmpeg calls that pair "back".
    EXPECT_TRUE(Output({"ffmpeg", "-v", "error", "-i", m_Folder / "out.m4a", "-af",
                        "channelmap=FL|FR|FC|LFE|BC|BL|BR:6.1", "-f", "s16le", "-"}) == ReadFile(folder / "pcm"));
}

// DSD is not lossless, so it has no row in the table.
TEST_F(DsfFile, HasTheInputsLengthAndChannelsAtTheChosenRate)
{
    const PcmFormat format{.bits = 24, .channels = 6, .rate = 48000, .extensible = true};
    WriteInput(format, 4800);
    Output(Encode("out.dsf", {"--set", "SampleRate=5644800"}));

    const std::string path = m_Folder / "out.dsf";
    EXPECT_EQ(Probe(path, "channel_layout"), "5.1");
    EXPECT_EQ(Probe(path, "sample_rate"), "705600"); // ffmpeg counts bytes.
    // The input lasts 4800 / 48000 = 0.1 s, which at 705600 Hz is 70560 frames. Only the length is
    // compared, since the samples themselves change.
    EXPECT_EQ(DecodePcm(path, format).size(), 70560u * format.FrameBytes());
}

TEST_F(RawFile, HoldsBigEndianSamplesOfItsOwnDepthOnly)
{
    // Naming the encoder that the extension stands for changes nothing.
    for (const Command& encoder : {Command{}, Command{"--encoder", "wav"}})
    {
        for (const int bits : {16, 24})
        {
            const std::string depth = std::to_string(bits);
            WriteInput({.bits = bits}, 1001);
            Output(Encode("out.l" + depth, Join({"--force"}, encoder)));
            EXPECT_TRUE(ReadFile(m_Folder / ("out.l" + depth)) ==
                        Output({"ffmpeg", "-v", "error", "-i", m_strInput, "-f", "s" + depth + "be", "-"}));
        }
        // Relies on the order of the depths: the loop ends with 24, so the input still holds
        // 24-bit samples when the 16-bit extension is asked for.
        ExpectFailure(test::Run(Encode("wrong.l16", encoder)), "24-bit integer");
    }
}

// The flags of an Ogg file's pages, each of which must hold its checksum.
std::vector<int> ReadOggPageFlags(const std::string& bytes)
{
    constexpr size_t kHeaderBytes = 27;
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(bytes.at(at)); };
    // Takes the page by value, because the sum is defined with its own field, bytes 22 to 25, set
    // to zero.
    const auto checksum = [](std::string page) {
        page.replace(22, 4, 4, '\0');
        uint32_t crc = 0;
        for (const char c : page)
        {
            // Ogg's CRC-32 takes the highest bit first, starts at zero and has no final inversion,
            // so zlib's crc32 would give another result.
            crc ^= uint32_t{static_cast<uint8_t>(c)} << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = crc & 0x80000000 ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
        }
        return crc;
    };
    std::vector<int> flags;
    for (size_t page = 0; page < bytes.size();)
    {
        EXPECT_EQ(bytes.substr(page, 4), "OggS");
        // A page is 27 fixed bytes, a table whose length is in byte 26, and the data whose sizes
        // that table lists. One segment of 51 bytes makes 27 + 1 + 51 = 79.
        size_t length = kHeaderBytes + byte(page + 26);
        for (size_t i = 0; i < byte(page + 26); ++i)
            length += byte(page + kHeaderBytes + i);
        // The lowest byte comes first. The top one is made unsigned before the shift, since 128 <<
        // 24 does not fit an int.
        const uint32_t stored =
            byte(page + 22) | byte(page + 23) << 8 | byte(page + 24) << 16 | uint32_t{byte(page + 25)} << 24;
        EXPECT_EQ(checksum(bytes.substr(page, length)), stored) << "page " << flags.size();
        // Byte 5 holds bits: 1 for a page that continues a packet, 2 for the first page, 4 for the
        // last.
        flags.push_back(byte(page + 5));
        page += length;
    }
    return flags;
}

// Also one without audio: Ogg's readers know the end of a stream by its flag on the last page.
TEST_F(FlacFile, AnOggStreamEndsOnItsLastPage)
{
    constexpr int kFirst = 2, kLast = 4;
    for (const size_t frames : {0, 1, 100'000})
    {
        SCOPED_TRACE(frames);
        const std::string pcm = WriteInput(kCD, frames);
        Output(Encode("out.ogg", {"--force"}));
        const std::vector<int> flags = ReadOggPageFlags(ReadFile(m_Folder / "out.ogg"));
        // Has to end the test on failure, because front and back must not be called on an empty
        // vector.
        ASSERT_GE(flags.size(), 3u);
        EXPECT_EQ(flags.front(), kFirst);
        EXPECT_EQ(flags.back(), kLast);
        EXPECT_EQ(std::count(flags.begin(), flags.end(), kLast), 1);
        // ffmpeg reads no Ogg FLAC without audio, its own included: it takes the first audio packet for the end of
        // the headers.
        EXPECT_TRUE(Output({"flac", "--decode", "--silent", "--stdout", "--force-raw-format", "--endian=little",
                            "--sign=signed", m_Folder / "out.ogg"}) == pcm);
    }
}

TEST_F(FlacFile, IsOggWhereTheExtensionSaysSoAndTheEncoderIsFlac)
{
    const std::string pcm = WriteInput();
    Output(Encode("out.ogg", {"--encoder", "flac"}));
    EXPECT_EQ(ReadFile(m_Folder / "out.ogg").substr(0, 4), "OggS");
    EXPECT_TRUE(DecodePcm(m_Folder / "out.ogg", kCD) == pcm);

    // An extension of another encoder means nothing to this one.
    Output(Encode("out.wav", {"--encoder", "flac"}));
    EXPECT_EQ(ReadFile(m_Folder / "out.wav").substr(0, 4), "fLaC");
}
