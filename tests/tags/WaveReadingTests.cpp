/*
 * Checks how CWAVInfo opens WAVE files and what it then reports about format, sizes, audio, tags,
 * pictures and DTS streams. Most tests build a file from the fixture's strings, open it and
 * compare the answers with numbers worked out from the layout; others take their files from ffmpeg
 * and compare with what ffmpeg and ffprobe read. WatchedStream stands in for the file where a test
 * has to count the bytes read, make reads fail or pose as streaming. The last part feeds DTSHelper
 * real and handmade streams to fix which ones count as DTS.
 */
#include "tests/tags/TagFixtures.h"

#include "core/files/KXDateTime.h"
#include "tags/DTSHelper.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace test
{
namespace
{

using testing::EndsWith;

// 4000 bytes are 1000 blocks of 16-bit stereo, the count that many expectations below rest on.
const std::string kAudio = Noise(4000);

// The extension size of 22 counts what follows it: 2 bytes of valid bits, 4 of channel mask and 16
// of GUID. With the 16 basic bytes and the size field itself, the chunk body is 40 bytes.
std::string ExtensibleChunk(int bits, int validBits, uint16_t subformat)
{
    const GUID guid = SubformatOfTag(subformat);
    return Chunk("fmt ", FormatFields(WAVE_FORMAT_EXTENSIBLE, 2, 48000, bits) + Little(22, 2) + Little(validBits, 2) +
                             Little(0x30, 4) + std::string(reinterpret_cast<const char*>(&guid), sizeof(guid)));
}

std::string NameTag(std::string_view name)
{
    // The zero byte is the frame's text encoding, Latin-1. For "Song" the frame has 10 + 1 + 4 =
    // 15 bytes and the tag 25.
    return Tag(3, Frame(3, "TIT2", '\0' + std::string(name)));
}

// Half a second of noise, which ffmpeg writes to the path with the given options.
std::string Ffmpeg(const Command& options, const std::string& path)
{
    Command command = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=d=0.5:r=44100:seed=1"};
    // ffmpeg applies output options to the file named after them, so the path has to come last. A
    // path of "-" sends the file to standard output, which is what Output returns.
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(path);
    return Output(command);
}

using WaveReading = WaveTest;

TEST_F(WaveReading, AnswersQueriesOnlyWhileOpen)
{
    CWAVInfo wave;
    // The order matches the expected list below. The casts to int let an unsigned value with all
    // bits set come out as -1, which the check on the closed file expects, instead of 4294967295.
    const auto queries = [&] {
        return std::vector<long long>{wave.GetFormatID(),        wave.GetChannels(),
                                      int(wave.GetSampleRate()), int(wave.GetAverageBytesPerSecond()),
                                      wave.GetBlockAlign(),      wave.GetBitsPerSample(),
                                      wave.GetBytesPerSample(),  wave.GetDataBytes(),
                                      wave.GetTotalBytes(),      wave.GetHeaderBytes(),
                                      wave.GetTrailerBytes(),    wave.GetTotalBlocks(),
                                      wave.GetTotalSamples(),    wave.GetLengthMS(),
                                      wave.GetByteFromBlock(10), wave.GetBlockFromByte(87)};
    };
    // The file has 12 + 24 + 8 bytes of header, 4002 of audio and 10 of trailer, 4056 in all. The
    // two extra audio bytes fill no block, so 4002 / 4 counts as 1000 blocks. Block 10 starts at
    // 44 + 40 = 84, and byte 87 lies 43 bytes into the audio, inside block 10.
    const std::string file = Riff(CDFormatChunk() + Chunk("data", kAudio + "xy") + Chunk("JUNK", "1"));
    ASSERT_EQ(OpenBytes(wave, file), 0);
    EXPECT_THAT(queries(),
                testing::ElementsAre(1, 2, 44100, 176400, 4, 16, 2, 4002, 4056, 44, 10, 1000, 2000, 23, 84, 10));
    std::string header(44, '\0');
    EXPECT_EQ(wave.GetHeaderData(header.data()), 0);
    EXPECT_EQ(header, file.substr(0, 44));

    EXPECT_EQ(wave.Close(), 0);
    EXPECT_THAT(queries(), testing::Each(-1));
    long long bytes = 0;
    EXPECT_EQ(wave.ReadBlocks(header.data(), 0, 1, &bytes, false), -1);
    EXPECT_EQ(wave.GetHeaderData(header.data()), -1);
    // ReOpen takes no path, so Close must leave the object able to find its file again.
    EXPECT_EQ(wave.ReOpen(), 0);
    EXPECT_EQ(ChunkOrder(wave), "fmt |data|JUNK");
}

TEST_F(WaveReading, ReadsOnlyAudioAndTellsAnErrorFromTheEnd)
{
    WriteFile(m_strPath, Riff(CDFormatChunk() + Chunk("data", kAudio) + Chunk("JUNK", "not audio")));
    WatchedStream stream(m_strPath);
    // Starting at an odd place shows two things: Open reads from the start of the file wherever
    // the stream stands, and it puts the position back, since the restoring read below also ends
    // at 7.
    stream.Seek(7, IKXReader::SeekBegin);
    CWAVInfo wave;
    ASSERT_EQ(wave.Open(&stream, true, true), 0);

    char buffer[400];
    long long bytes = -1;
    // Only blocks 990 to 999 are left, so 10 of the 100 blocks arrive: 40 bytes from audio byte
    // 3960 on.
    EXPECT_EQ(wave.ReadBlocks(buffer, 990, 100, &bytes, /*restorePosition=*/true), 0);
    EXPECT_EQ(std::string(buffer, bytes), kAudio.substr(3960));
    EXPECT_EQ(stream.GetPosition(), 7);
    // A start past the end is no error, just an empty read. Multiplying this block number by the
    // block size would overflow, so it has to be limited first.
    EXPECT_EQ(wave.ReadBlocks(buffer, LLONG_MAX, 100, &bytes, false), 0);
    EXPECT_EQ(bytes, 0);
    EXPECT_FALSE(wave.GetReadFailed());
    EXPECT_EQ(wave.ReadBlocks(buffer, -1, 100, &bytes, false), -1);

    // The audio starts at byte 44, so 8 bytes can be read. The call still returns 0, and
    // GetReadFailed is what tells this short read from one at the end of the data.
    stream.m_nUnreadableFrom = 52;
    EXPECT_EQ(wave.ReadBlocks(buffer, 0, 100, &bytes, false), 0);
    EXPECT_EQ(bytes, 8);
    EXPECT_TRUE(wave.GetReadFailed());
    // One byte short of the 44-byte header. Here a partial read is a failure, as there is no byte
    // count to report it.
    stream.m_nUnreadableFrom = 43;
    EXPECT_EQ(wave.GetHeaderData(buffer), -1);
}

// One ffmpeg run and the format tag it should yield. `samples` serves as codec name after "pcm_",
// as raw output format and as test name, so it must be unique and hold only letters and digits.
// `piped` files go through standard output, where ffmpeg cannot go back to fill in the sizes.
struct FfmpegFormat
{
    std::string samples;
    Command options;
    int tag;
    bool piped;
};

// At 8001 Hz half a second is no whole number of samples, yet the length must still round to 500
// ms. The "alaw" row is not PCM, which is why the test opens its files with onlyPCM off.
const FfmpegFormat kFfmpegFormats[] = {
    {"u8", {"-ar", "8001"}, WAVE_FORMAT_PCM, false},
    {"s16le", {"-ac", "2"}, WAVE_FORMAT_PCM, true},
    {"s24le", {"-ac", "6", "-ar", "96000", "-write_bext", "1"}, WAVE_FORMAT_PCM, false},
    {"s32le", {"-ac", "8", "-rf64", "always"}, WAVE_FORMAT_PCM, false},
    {"f32le", {"-ac", "2", "-rf64", "always"}, WAVE_FORMAT_IEEE_FLOAT, true},
    {"f64le", {}, WAVE_FORMAT_IEEE_FLOAT, false},
    {"alaw", {}, 6, false},
};

class FfmpegFile : public WaveTest, public testing::WithParamInterface<FfmpegFormat>
{};

TEST_P(FfmpegFile, ReadsAsFfprobeAndFfmpegReadIt)
{
    auto [samples, options, tag, piped] = GetParam();
    // "-f wav" is needed for the piped rows, as "-" has no extension to tell ffmpeg the format.
    options.insert(options.end(), {"-c:a", "pcm_" + samples, "-f", "wav"});
    if (const std::string out = Ffmpeg(options, piped ? "-" : m_strPath); piped)
        WriteFile(m_strPath, out);

    CWAVInfo wave;
    ASSERT_EQ(Open(wave, /*onlyPCM=*/false), 0);
    EXPECT_EQ(wave.GetFormatID(), tag);
    EXPECT_FALSE(wave.GetIsTruncated());
    // ffprobe prints the bare values in one line, so the format string must keep its order: rate,
    // channels, bits.
    EXPECT_EQ(
        Output({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels,bits_per_sample", "-of",
                "csv=p=0", m_strPath}),
        KXFormatString(L"%d,%d,%d\n", wave.GetSampleRate(), wave.GetChannels(), wave.GetBitsPerSample()).ToUTF8());
    EXPECT_EQ(wave.GetLengthMS(), 500);
    // For a piped file ffmpeg is told to ignore the length in the data chunk and read to the end.
    // Comparing inside EXPECT_TRUE keeps the raw audio out of a failure message.
    EXPECT_TRUE(ReadAudio(wave) == Output({"ffmpeg", "-v", "error", "-ignore_length", piped ? "1" : "0", "-i",
                                           m_strPath, "-c", "copy", "-f", samples, "-"}));
}

INSTANTIATE_TEST_SUITE_P(WaveReading, FfmpegFile, testing::ValuesIn(kFfmpegFormats),
                         [](const auto& test) { return test.param.samples; });

TEST_F(WaveReading, ReportsEachFormatAsWhatItIs)
{
    // With 0 bits the block size and byte rate fields come out as 0, so the expected average of
    // 16000 has to come from the bit rate: 128000 / 8. The extension's 22 bytes are 2 for the
    // layer, 4 for the bit rate and the 16 zeros added in the table.
    const std::string mpeg =
        FormatFields(WAVE_FORMAT_MPEG, 2, 44100, 0) + Little(22, 2) + Little(2, 2) + Little(128000, 4);
    // `bits` is the valid bits and `bytes` the container, so 24 bits in 32 give 4 bytes a sample
    // and 48000 * 8 = 384000 bytes a second. An extensible format is reported under its
    // subformat's tag when that is PCM or float; the AC-3 one keeps the extensible tag.
    const struct
    {
        std::string chunk;
        bool isPCM;
        int tag, bits, bytes, average;
        bool integer;
    } cases[] = {
        {ExtensibleChunk(32, 24, WAVE_FORMAT_PCM), true, WAVE_FORMAT_PCM, 24, 4, 384000, true},
        {ExtensibleChunk(32, 32, WAVE_FORMAT_IEEE_FLOAT), true, WAVE_FORMAT_IEEE_FLOAT, 32, 4, 384000, false},
        {ExtensibleChunk(16, 16, WAVE_FORMAT_DOLBY_AC3_SPDIF), false, WAVE_FORMAT_EXTENSIBLE, 16, 2, 192000, true},
        {Chunk("fmt ", FormatFields(0x55, 2, 8000, 16)), false, 0x55, 16, 2, 32000, true},
        {Chunk("fmt ", mpeg + std::string(16, '\0')), false, WAVE_FORMAT_MPEG, 0, 0, 16000, true},
    };
    for (const auto& [chunk, isPCM, tag, bits, bytes, average, integer] : cases)
    {
        SCOPED_TRACE(tag);
        CWAVInfo wave;
        // The same bytes are opened twice: first with onlyPCM, which must refuse the formats that
        // are not PCM, then without it, which must accept them all.
        EXPECT_EQ(OpenBytes(wave, Riff(chunk + Chunk("data", kAudio))), isPCM ? 0 : -1);
        ASSERT_EQ(Open(wave, /*onlyPCM=*/false), 0);
        EXPECT_EQ(wave.GetFormatID(), tag);
        EXPECT_EQ(wave.GetBitsPerSample(), bits);
        EXPECT_EQ(wave.GetBytesPerSample(), bytes);
        EXPECT_EQ(int(wave.GetAverageBytesPerSecond()), average);
        EXPECT_EQ(wave.GetAudioFormat()->GetIsInteger(), integer);
    }

    CWAVInfo wave;
    // GetStoredFormat gives the fields as they stand in the file, here 20 valid bits and the mask
    // from ExtensibleChunk. An empty data chunk is enough to open.
    ASSERT_EQ(OpenBytes(wave, Riff(ExtensibleChunk(24, 20, WAVE_FORMAT_PCM) + Chunk("data", ""))), 0);
    EXPECT_EQ(int(wave.GetStoredFormat().wValidBitsPerSample), 20);
    EXPECT_EQ(int(wave.GetStoredFormat().dwChannelMask), 0x30);
}

TEST_F(WaveReading, AFormatWithoutABlockSizeStillHasFrames)
{
    // With 2 channels of 16 bits the block size is worked out as 4. With 2 channels of 1 bit a
    // block is a quarter of a byte: the block size is reported as 0, yet 4000 * 8 / 2 = 16000
    // blocks are counted. With no channels or no bits each byte is a block. The sample count is -1
    // in all but the first case.
    const struct
    {
        int channels, bits, blockAlign, blocks, samples;
    } cases[] = {{2, 16, 4, 1000, 2000}, {0, 16, 1, 4000, -1}, {2, 1, 0, 16000, -1}, {2, 0, 1, 4000, -1}};
    for (const auto& [channels, bits, blockAlign, blocks, samples] : cases)
    {
        CWAVInfo wave;
        // The block size sits at offset 12 of the fields, after tag, channels, rate and byte rate
        // (2 + 2 + 4 + 4).
        const std::string format = FormatFields(WAVE_FORMAT_PCM, channels, 8000, bits).replace(12, 2, Little(0, 2));
        ASSERT_EQ(OpenBytes(wave, Riff(Chunk("fmt ", format) + Chunk("data", kAudio))), 0);
        EXPECT_EQ(wave.GetBlockAlign(), blockAlign);
        EXPECT_EQ(wave.GetTotalBlocks(), blocks);
        EXPECT_EQ(wave.GetTotalSamples(), samples);
    }
}

// Each refusal names its cause, as a save does; an open that succeeds leaves no words behind.
TEST_F(WaveReading, RefusesWhatIsNoWholeWaveFileAndSaysWhy)
{
    const std::string data = Chunk("data", kAudio);
    const std::string good = Riff(CDFormatChunk() + data);
    const std::string noPCM = "The file's samples are not integer or floating-point PCM, which is all that was asked "
                              "for.";
    // The numbers in the words follow from the layout. After the 12-byte RIFF header and the
    // 24-byte format chunk the next chunk is at byte 36, and 4008 bytes of data chunk follow its
    // header. In the RF64 case the ds64 chunk takes 8 + 28 + 12 bytes, so "JUNK" is at byte 60 and
    // its size comes from the ds64 table, as its own field is all ones. Bytes of an id that cannot
    // be printed are shown as question marks.
    const struct
    {
        std::string file;
        bool onlyPCM;
        std::string words;
    } cases[] = {
        {"", false, "The file is too short for a WAVE file."},
        {"RIFX" + good.substr(4), false, "The file is no RIFF or RF64 WAVE file."},
        {std::string(good).replace(8, 4, "AVI "), false, "The file is no RIFF or RF64 WAVE file."},
        {Riff(data), false, "The file has no format chunk."},
        {Riff(CDFormatChunk()), false, "The file has no data chunk."},
        {Riff(Chunk("fmt ", FormatFields(1, 2, 8000, 16).substr(0, 14)) + data), false,
         "The format chunk holds 14 bytes, too few for its format."},
        {Riff(Chunk("fmt ", FormatFields(1, 2, 0, 16)) + data), false, "The format chunk gives a sample rate of 0."},
        {Riff(Chunk("fmt ", FormatFields(WAVE_FORMAT_EXTENSIBLE, 2, 8000, 16)) + data), false,
         "The format chunk holds 16 bytes, too few for its format."},
        {Riff(CDFormatChunk() + "JUNK" + Little(0xFFFFFFFF, 4) + data), false,
         "The \"JUNK\" chunk at byte 36 gives a size of 4294967295 bytes, more than the 4008 bytes that follow it "
         "in the file."},
        {Riff(CDFormatChunk() + "\1\xFFk " + Little(5000, 4) + data), false,
         "The \"??k \" chunk at byte 36 gives a size of 5000 bytes, more than the 4008 bytes that follow it in the "
         "file."},
        {Riff(CDFormatChunk() + "ID3 " + Little(0xFFFFFFFF, 4) + "ID3\4" + data), false,
         "The \"ID3 \" chunk at byte 36 gives a size of 4294967295 bytes, more than the 4012 bytes that follow it "
         "in the file."},
        {Rf64("JUNK" + Little(0xFFFFFFFF, 4) + CDFormatChunk() + data, 0, "JUNK" + Little(1ULL << 40, 8), 1), false,
         "The \"JUNK\" chunk at byte 60 gives a size of 1099511627776 bytes, more than the 4032 bytes that follow "
         "it in the file."},
        {Rf64(CDFormatChunk() + data, kAudio.size()).replace(16, 4, Little(0xFFFFFF00, 4)), false,
         "The \"ds64\" chunk at byte 12 gives a size of 4294967040 bytes, more than the 4060 bytes that follow it "
         "in the file."},
        {Rf64("", 0).substr(0, 40), false, "The file ends inside its ds64 chunk."},
        {Rf64(CDFormatChunk() + data, kAudio.size(), "", /*tableLength=*/INT_MAX), false,
         "The ds64 chunk lists 2147483647 chunk sizes, more than the file holds."},
        {Riff(Chunk("fmt ", FormatFields(0x55, 2, 8000, 16)) + data), true, noPCM},
        {Riff(ExtensibleChunk(16, 16, WAVE_FORMAT_DOLBY_AC3_SPDIF) + data), true, noPCM},
    };
    // One object goes through all the cases, so words left over from an earlier refusal would show
    // up in the next one.
    CWAVInfo wave;
    for (const auto& [file, onlyPCM, words] : cases)
    {
        SCOPED_TRACE(words);
        EXPECT_EQ(OpenBytes(wave, file, onlyPCM), -1);
        EXPECT_EQ(wave.GetLastError().ToUTF8(), words);
    }
    EXPECT_EQ(wave.Open(KXString(m_Folder / "missing.wav"), true, true), -1);
    EXPECT_EQ(wave.GetLastError().ToUTF8(), "The file cannot be opened: No such file or directory.");
    // A whole file, but in a pipe.
    const std::string pipe = m_Folder / "pipe.wav";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading and writing does not wait for another end on Linux, and it lets
    // the open under test go ahead too. The 4044 bytes fit the pipe's buffer, so the write does
    // not block.
    const int writer = open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(write(writer, good.data(), good.size()), std::ssize(good));
    EXPECT_EQ(wave.Open(KXString(pipe), true, true), -1);
    EXPECT_EQ(wave.GetLastError().ToUTF8(),
              "The file's size is unknown, as a pipe's is, and a WAVE file can be read only where its size is known.");
    close(writer);
    // The same object opens a good file last, to show that success clears the words of the refusal
    // before it.
    EXPECT_EQ(OpenBytes(wave, good), 0);
    EXPECT_EQ(wave.GetLastError().ToUTF8(), "");
    EXPECT_EQ(wave.Close(), 0);
}

TEST_F(WaveReading, FindsTheAudioWhateverTheSizesSay)
{
    const std::string format = CDFormatChunk();
    const std::string tag = Chunk("ID3 ", NameTag("Song"));
    const std::string data64 = DataChunk64(kAudio);
    // A data size of 4004 with 4000 bytes present is cut to what is there and reported as
    // truncated. An unknown size in a plain RIFF file means up to the end and is not. The "big1"
    // entry names a chunk that the file does not have. In the last case the audio starts at byte
    // 80, and adding 0xFFFFFFFFFFFFFFF8 to that in 64 bits would wrap round to 72.
    const struct
    {
        std::string file;
        const char* order;
        bool truncated;
    } cases[] = {
        {Riff(Chunk("data", kAudio) + Chunk("odd ", "1") + format + tag), "data|odd |fmt |ID3 ", false},
        {Riff(format + "data" + Little(4004, 4) + kAudio), "fmt |data", true},
        {Riff(format + data64), "fmt |data", false},
        {Rf64(format + data64 + tag, kAudio.size()), "fmt |data|ID3 ", false},
        {Rf64(format + data64 + tag, kAudio.size(), "big1" + Little(1ULL << 33, 8) + "spare", 1), "fmt |data|ID3 ",
         false},
        {Rf64(format + data64, 0xFFFFFFFFFFFFFFF8), "fmt |data", true},
    };
    for (const auto& [file, order, truncated] : cases)
    {
        CWAVInfo wave;
        ASSERT_EQ(OpenBytes(wave, file), 0) << order;
        EXPECT_EQ(ChunkOrder(wave), order);
        EXPECT_EQ(wave.GetIsTruncated(), truncated);
        EXPECT_TRUE(ReadAudio(wave) == kAudio);
        // m_nPosition is where the chunk's id stands, not where its body starts.
        for (const CIFFChunk& chunk : wave.GetChunks())
            EXPECT_EQ(file.substr(chunk.m_nPosition, 4), Little(chunk.m_nID, 4));
    }
}

TEST_F(WaveReading, AFileOfManyGigabytesCostsNoMoreToOpen)
{
    // 5 GiB is more than 32 bits can count, so sizes and offsets both need 64. The RF64 header
    // states this size in its ds64 chunk; the RIFF one leaves it unknown, to be taken from the
    // file's length.
    constexpr long long kBytes = 5LL << 30;
    for (const std::string& header :
         {Rf64(CDFormatChunk() + DataChunk64(""), kBytes), Riff(CDFormatChunk() + DataChunk64(""))})
    {
        WriteFile(m_strPath, header);
        // Growing the file adds zeros without writing them, so on a file system with sparse files
        // the audio takes almost no space.
        std::filesystem::resize_file(m_strPath, header.size() + kBytes);
        WatchedStream stream(m_strPath);
        CWAVInfo wave;
        ASSERT_EQ(wave.Open(&stream, true, true), 0);
        // Opening may look at no more than 262144 bytes besides the header, however long the audio
        // is.
        EXPECT_LE(stream.m_nBytesRead, 262144 + std::ssize(header));
        EXPECT_EQ(wave.GetTotalBlocks(), kBytes / 4);

        char buffer[400];
        long long bytes = 0;
        // Three blocks before the end, so 12 of the 400 bytes asked for arrive.
        wave.ReadBlocks(buffer, kBytes / 4 - 3, 100, &bytes, false);
        EXPECT_EQ(bytes, 12);
    }
}

TEST_F(WaveReading, StopsAtTheAudioWhenAskedOrStreaming)
{
    CWAVInfo wave;
    const std::string file = Riff(CDFormatChunk() + Chunk("data", kAudio) + Chunk("tag ", NameTag("Song")));
    // The tag stands after the audio, so an open that stops at the data chunk cannot see it. The
    // full open that follows finds it as chunk 2, after format and data.
    ASSERT_EQ(OpenBytes(wave, file, true, /*allChunks=*/false), 0);
    EXPECT_EQ(Field(wave, L"Name"), "(none)");
    ASSERT_EQ(Open(wave), 0);
    EXPECT_EQ(Field(wave, L"Name"), "Song");
    EXPECT_EQ(wave.GetID3ChunkIndex(), 2);

    WatchedStream stream(m_strPath);
    // Streaming must be set before Open, which then reads exactly the 44 header bytes although all
    // chunks are asked for. The tag stays unseen, and Set refuses.
    stream.m_bStreaming = true;
    ASSERT_EQ(wave.Open(&stream, true, true), 0);
    EXPECT_EQ(stream.m_nBytesRead, 44);
    EXPECT_EQ(Field(wave, L"Name"), "(none)");
    EXPECT_FALSE(wave.Set(L"Name", L"Other"));
    EXPECT_EQ(wave.Close(), 0);
}

TEST_F(WaveReading, TheInfoListAnswersWhatTheTagLacks)
{
    // The entries cover text without a closing zero, an empty text that counts as no field, an odd
    // length with a pad byte, and an unknown id that comes last without one. The `s` suffix is
    // needed where the text ends in \0, as a plain literal would stop there.
    const std::string entries = Chunk("INAM", "ABCD") + Chunk("ICMT", "") + Chunk("IART", "Björk\0"s) +
                                Chunk("ICRD", "2021-07-04\0"s) + Chunk("ISRF", "CD") + "IXYZ" + Little(3, 4) + "odd";
    const std::string chunks =
        CDFormatChunk() + Chunk("LIST", "INFO" + entries) + Chunk("LIST", "adtl") + Chunk("data", kAudio);
    CWAVInfo wave;
    ASSERT_EQ(OpenBytes(wave, Riff(chunks)), 0);
    // The date is a count of days from 30 December 1899, so 2021-07-04 is 44381. ISRF answers
    // under two names, and the unknown id is its own name. The "adtl" list must not replace the
    // INFO one.
    EXPECT_EQ(wave.GetTagFormatString().ToUTF8(),
              "WAVE INFO LIST:\r\n\r\n  Artist: Björk\r\n  Date: 44381\r\n  IXYZ: odd"
              "\r\n  Name: ABCD\r\n  Release Medium: CD\r\n  Source Form: CD");
    EXPECT_EQ(Field(wave, L"Comment"), "(none)");

    // The tag wins where it has the field, and the list still answers for the artist. The format
    // string then describes the tag alone.
    ASSERT_EQ(OpenBytes(wave, Riff(chunks + Chunk("id3 ", NameTag("Song")))), 0);
    EXPECT_EQ(Field(wave, L"Name"), "Song");
    EXPECT_EQ(Field(wave, L"Artist"), "Björk");
    EXPECT_EQ(wave.GetTagFormatString().ToUTF8(), "ID3v2.3 Tag: (25 bytes)\r\n  TIT2 (Name): Song\r\n");

    CWAVInfoListChunk list;
    // The entry claims more than the buffer holds, so it is dropped and the one before it is kept.
    // Read as a signed number its size is -8, which added to the 8-byte entry header would move
    // the parser on by nothing.
    EXPECT_TRUE(list.Parse(ToBuffer("INFO" + Chunk("INAM", "X") + "IART" + Little(0xFFFFFFF8, 4) + "text")));
    EXPECT_EQ(list.GetTagFormatString(), L"\r\n  Name: X");
    // Cutting at 11 bytes takes away the pad after "Eve", so INAM starts at an odd offset and must
    // still be found.
    EXPECT_TRUE(list.Parse(ToBuffer("INFO" + Chunk("IENG", "Eve").substr(0, 11) + Chunk("INAM", "abc\0"s))));
    EXPECT_EQ(list.GetTagFormatString(), L"\r\n  Engineer: Eve\r\n  Name: abc");
    KXString date;
    EXPECT_TRUE(list.Parse(ToBuffer("INFO" + Chunk("ICRD", "2003-01-30T03:28:45\0"s))));
    EXPECT_TRUE(list.Get(L"Date", date));
    // 03:28:45 is 12525 seconds, and 12525 / 86400 is the fraction 0.144965277... The text has to
    // match GetFloatString and not the shorter form below.
    EXPECT_EQ(date, KXDateTime(37651.1449652777810115).GetFloatString());
    EXPECT_NE(date, L"37651.14496527778");

    // An id of no field is its four bytes, zeros too.
    EXPECT_TRUE(list.Parse(ToBuffer("INFO" + Chunk("AB\0\0"s, "text"))));
    KXString text;
    // The explicit length keeps the two zeros in the name; without them it is "AB", which finds
    // nothing.
    EXPECT_TRUE(list.Get(KXString(L"AB\0\0", 4), text));
    EXPECT_EQ(text, L"text");
    EXPECT_FALSE(list.Get(L"AB", text));
    // Too short for the list type, so Parse fails, and the entries of the previous call are gone
    // too.
    EXPECT_FALSE(list.Parse(ToBuffer("INF")));
    EXPECT_TRUE(list.GetIsEmpty());
}

TEST_F(WaveReading, KeepsTheBroadcastExtension)
{
    // The time reference is 2^32 + 2, so its low half must be 2 and its high half 1.
    Ffmpeg({"-write_bext", "1", "-metadata", "originator=Studio", "-metadata", "time_reference=4294967298", "-metadata",
            "coding_history=A=PCM"},
           m_strPath);
    CWAVInfo wave;
    ASSERT_EQ(Open(wave), 0);
    const BroadcastAudioExtension* extension = wave.GetBroadcastExtension();
    ASSERT_TRUE(extension);
    EXPECT_STREQ(extension->m_Fields.m_szOriginator, "Studio");
    EXPECT_EQ(int(extension->m_Fields.m_nTimeReferenceLow), 2);
    EXPECT_EQ(int(extension->m_Fields.m_nTimeReferenceHigh), 1);
    EXPECT_STREQ(extension->m_aryCodingHistory.data(), "A=PCM");
}

TEST_F(WaveReading, EveryPictureGetsAFileOfItsOwn)
{
    std::vector<std::string> paths;
    for (const auto& [mimeType, extension] :
         {std::pair{"image/JPEG", ".jpg"}, {"image/x-ms-bmp", ".bmp"}, {"image/tiff", ".tif"}, {"image/webp", ".jpg"}})
    {
        // After the encoding byte and the MIME type come a zero that ends the type, the picture
        // type 3, an empty description and the picture "abc". The type is matched whatever its
        // case, and one without an extension of its own, here WebP, gets ".jpg".
        const std::string tag = Tag(3, Frame(3, "APIC", "\0"s + mimeType + "\0\3\0abc"s));
        CWAVInfo wave;
        ASSERT_EQ(OpenBytes(wave, Riff(CDFormatChunk() + Chunk("data", "") + Chunk("id3 ", tag))), 0);
        const std::string path = Field(wave, kFieldImageFile);
        EXPECT_THAT(path, EndsWith(extension));
        // Checked before the path joins the list, or it would find itself. Two of the four
        // pictures end in ".jpg" and still need different paths.
        EXPECT_THAT(paths, testing::Not(testing::Contains(path)));
        EXPECT_EQ(ReadFile(path), "abc");
        // This field gives the picture as Base64 text, while kFieldImageFile writes it to a file
        // and gives the path.
        EXPECT_EQ(Field(wave, L"image file"), "YWJj");
        paths.push_back(path);
    }
}

TEST_F(WaveReading, APictureThatCannotBeWrittenComesAsItsText)
{
    CWAVInfo wave;
    const std::string tag = Tag(3, Frame(3, "APIC", "\0image/png\0\3\0"s + Noise(2000000)));
    ASSERT_EQ(OpenBytes(wave, Riff(CDFormatChunk() + Chunk("data", "") + Chunk("id3 ", tag))), 0);

    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit is lowered. The hard one stays as it was, since an ordinary process
    // could not raise it again. The WAVE file itself is already written by now.
    const rlimit small = {1000000, usual.rlim_max};
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string path = Field(wave, kFieldImageFile);
    setrlimit(RLIMIT_FSIZE, &usual);
    EXPECT_EQ(path, Field(wave, L"image file"));
    // 2000000 bytes make 2666668 characters of Base64, so neither a path nor a text cut off at the
    // limit would pass.
    EXPECT_GT(path.size(), 2000000u);
}

// Turns big-endian 16-bit words into little-endian ones and back. A last odd byte stays where it
// is.
std::string SwapPairs(std::string bytes)
{
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// Spreads the bits over big-endian words of 14, extending each one's sign.
std::string ToFourteenBits(const std::string& bytes)
{
    std::string words;
    const KXBuffer bits = ToBuffer(bytes);
    // Bits at the end that do not fill a word of 14 are left out.
    for (int64_t bit = 0; bit + 14 <= bits.GetSize() * 8; bit += 14)
    {
        const unsigned word = bits.ReadBits(bit, 14);
        // 0x2000 is the top bit of 14. The DTS sync word 7F FE 80 01 splits into 0x1FFF, which
        // stays, and 0x2800, which becomes 0xE800.
        words += Big(word & 0x2000 ? word | 0xC000 : word, 2);
    }
    return words;
}

TEST_F(WaveReading, DetectsDTSInEveryCarriage)
{
    const std::string dts =
        Ffmpeg({"-af", "aformat=channel_layouts=5.1(side)", "-c:a", "dca", "-strict", "-2", "-f", "dts"}, "-");
    const std::string narrow = ToFourteenBits(dts);
    const std::pair<std::string, DTSHelper::ESyncKinds> carriages[] = {
        {dts, DTSHelper::SYNC_16_BIT_BIG_ENDIAN},
        {SwapPairs(dts), DTSHelper::SYNC_16_BIT_LITTLE_ENDIAN},
        {narrow, DTSHelper::SYNC_14_BIT_BIG_ENDIAN},
        {SwapPairs(narrow), DTSHelper::SYNC_14_BIT_LITTLE_ENDIAN}};
    for (const auto& [stream, kind] : carriages)
    {
        // The zeros push the first sync word to byte 100, so the search has to look past the
        // start. An even count keeps the 16-bit words aligned.
        const std::string audio = std::string(100, '\0') + stream;
        DTSHelper helper;
        int channels = 0;
        EXPECT_TRUE(helper.Analyze(ToBuffer(audio), channels));
        EXPECT_EQ(helper.m_nSyncKind, kind);
        EXPECT_EQ(helper.m_nSyncOffset, 100);

        CWAVInfo wave;
        ASSERT_EQ(OpenBytes(wave, Riff(CDFormatChunk() + Chunk("data", audio))), 0);
        // The format chunk says stereo PCM, but the audio decides: the tag and the six channels
        // come from the DTS header. The block size stays that of the PCM that carries it.
        EXPECT_EQ(wave.GetFormatID(), WAVE_FORMAT_DTS);
        EXPECT_EQ(wave.GetChannels(), 6);
        EXPECT_EQ(wave.GetBlockAlign(), 4);
    }

    // None of these may pass for DTS: noise, silence, a real start that runs into noise, headers
    // cut short in both word sizes, and a bare sync word with zeros after it. The real start shows
    // that one header is not enough.
    for (const std::string& audio : {Noise(300000), std::string(5000, '\0'), dts.substr(0, 100) + Noise(50000),
                                     dts.substr(0, 14), narrow.substr(0, 15), dts.substr(0, 4) + std::string(20, '\0')})
    {
        CWAVInfo wave;
        ASSERT_EQ(OpenBytes(wave, Riff(CDFormatChunk() + Chunk("data", audio))), 0);
        EXPECT_EQ(wave.GetFormatID(), WAVE_FORMAT_PCM);
        EXPECT_EQ(wave.GetChannels(), 2);
    }
}

// Frames of a core header with the given fields, the rest of each frame zero.
std::string DTSFrames(int blocks, int frameSize, int arrangement, int lfe)
{
    // Width in bits and value, in the order of the DTS core header. Block count and frame size are
    // stored less one, so 5 blocks are written as 4. The fields take 87 bits, so a frame needs at
    // least 11 bytes.
    const std::pair<int, uint64_t> fields[] = {{32, 0x7FFE8001},    {1, 1},           {5, 31}, {1, 0},  {7, blocks - 1},
                                               {14, frameSize - 1}, {6, arrangement}, {19, 0}, {2, lfe}};
    std::string frame(frameSize, '\0');
    int bit = 0;
    for (const auto& [bits, value] : fields)
    {
        // Highest bit first, across byte borders. The block count starts at bit 39, which is the
        // lowest bit of byte 4.
        for (int i = bits - 1; i >= 0; --i, ++bit)
            frame[bit / 8] |= static_cast<char>(((value >> i) & 1) << (7 - bit % 8));
    }
    std::string frames;
    // Repeating the frame puts another header where the frame size says the next one starts.
    for (int i = 0; i < 20; ++i)
        frames += frame;
    return frames;
}

TEST_F(WaveReading, TakesOnlyPlausibleDTSHeadersAndCountsTheirChannels)
{
    // 5 blocks and 95 bytes are the least accepted; 4 blocks or 94 bytes are refused. Arrangement
    // 9 has five channels and 15 has eight, and a code above that, such as 20, counts as two. Any
    // lfe other than 0 adds one channel, so 2 adds no more than 1 does.
    const struct
    {
        int blocks, frameSize, arrangement, lfe;
        bool found;
        int channels;
    } cases[] = {{5, 95, 9, 1, true, 6},   {4, 95, 9, 1, false, 0},  {5, 94, 9, 1, false, 0}, {8, 512, 0, 0, true, 1},
                 {8, 512, 15, 1, true, 9}, {8, 512, 20, 0, true, 2}, {8, 512, 20, 2, true, 3}};
    for (const auto& [blocks, frameSize, arrangement, lfe, found, channels] : cases)
    {
        SCOPED_TRACE(testing::Message() << blocks << " " << frameSize << " " << arrangement << " " << lfe);
        DTSHelper helper;
        int counted = 0;
        EXPECT_EQ(helper.Analyze(ToBuffer(DTSFrames(blocks, frameSize, arrangement, lfe)), counted), found);
        // For a refused stream the expected value is compared with itself, so the count that
        // Analyze leaves is not checked.
        EXPECT_EQ(found ? counted : channels, channels);
    }
}

} // namespace
} // namespace test
