/*
 * Tests the APE compressor on one stream at a time: lossless round trips at each level, the exact
 * bytes of a small file, the digest and seek table, refused input and the neural filters. Most go
 * through the Compress and ExpectRoundTrip of the fixture, while the filter test calls the filters
 * directly. An external decoder and a Python script check the files independently of the encoder.
 */
#include "audio/ByteOrder.h"
#include "codecs/ape/APECompress.h"
#include "codecs/ape/FileWriter.h"
#include "codecs/ape/NeuralFilter.h"
#include "tests/codecs/APEFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Process.h"
#include "tests/support/Signals.h"
#include "tests/support/Wave.h"

#include <gtest/gtest.h>
#include <random>

using namespace APE;
using namespace test;

namespace
{

// Adds the parameter through WithParamInterface, because APEFile already derives from
// testing::Test and TestWithParam would bring in a second one.
struct APELevelAndDepth : APEFile, testing::WithParamInterface<std::tuple<int, int>>
{};

struct APELevel : APEFile, testing::WithParamInterface<int>
{};

} // namespace

TEST_P(APELevelAndDepth, EverySignalComesBack)
{
    const auto [level, bits] = GetParam();
    for (const int channels : {1, 2})
    {
        // The signals form one stream, so the encoder also has to adapt where one changes into the
        // next.
        std::string pcm;
        for (const Signal signal : kSignals)
            pcm += MakePcm(signal, bits, channels, 4000);
        ExpectRoundTrip(pcm, bits, channels, level);
        ExpectRoundTrip(MakePcm(Signal::Silence, bits, channels, 3000), bits, channels, level);
    }
    ExpectRoundTrip(MakePcm(Signal::IdenticalChannels, bits, 2, 3000), bits, 2, level);
    // A single stereo block, the shortest stream tried here.
    ExpectRoundTrip(MakePcm(Signal::Noise, bits, 2, 1), bits, 2, level);
}

INSTANTIATE_TEST_SUITE_P(, APELevelAndDepth, testing::Combine(kLevels, testing::Values(8, 16, 24)));

TEST_P(APELevel, LengthsAroundTheFrameComeBack)
{
    const size_t blocks = GetBlocksPerFrame(GetParam());
    // At 8 bits mono a block is one byte, so the lengths below count blocks and bytes alike.
    const std::string pcm = MakePcm(Signal::Music, 8, 1, blocks + 1);
    for (const size_t length : {blocks - 1, blocks, blocks + 1})
        ExpectRoundTrip(pcm.substr(0, length), 8, 1, GetParam());
}

INSTANTIATE_TEST_SUITE_P(, APELevel, kLevels, testing::PrintToStringParamName());

TEST_F(APEFile, FrameDataIsFixedByTheFormat)
{
    const int16_t samples[] = {1000, -501, 3000, -2000, -700, 4000, 250, 9000};
    // Four stereo blocks of 4 bytes make the total of 16.
    ASSERT_EQ(Compress({reinterpret_cast<const char*>(samples), sizeof samples}, kStereo, kLevelNormal, 16),
              Status::Ok);
    const std::string file = ReadFile(m_strPath);
    std::vector<uint32_t> words;
    // The frames start behind 76 bytes of headers and a seek table of 64.
    for (size_t offset = 140; offset < file.size(); offset += 4)
        words.push_back(LoadLittleEndian<uint32_t>(reinterpret_cast<const uint8_t*>(&file[offset])));
    EXPECT_EQ(words,
              (std::vector<uint32_t>{0x3AF26188, 0x00F5DEDE, 0xD0C09621, 0xA5473883, 0x83CCABCF, 0xF1000000, 0}));
}

TEST_F(APEFile, DigestDurationAndSeekTableHoldForKnownAndUnknownTotals)
{
    // The digest at bytes 36 to 52 covers the frame data first, then what lies between it and the
    // frames, header and seek table. The second check makes sure that the file ends right where
    // the frame data does.
    const std::string script = R"(
import hashlib, struct, sys, mutagen
file = open(sys.argv[1], "rb").read()
table, _, size = struct.unpack_from("<IIQ", file, 16)
start = 76 + table
info = mutagen.File(sys.argv[1]).info
print(hashlib.md5(file[start:] + file[52:start]).digest() == file[36:52], len(file) == start + size,
      round(info.length * info.sample_rate), info.sample_rate, end="")
)";
    // Three full frames of different kinds and a last one of 7 blocks.
    const std::string pcm = MakePcm(Signal::Music, 16, 2, kFrameBlocks) +
                            MakePcm(Signal::Silence, 16, 2, kFrameBlocks) +
                            MakePcm(Signal::IdenticalChannels, 16, 2, kFrameBlocks) + MakePcm(Signal::Noise, 16, 2, 7);
    for (const int64_t total : {std::ssize(pcm), kUnknownAudioBytes, INT64_MAX})
    {
        // The three extra bytes don't fill a block of 4 and have to be dropped, so the expected
        // length is still pcm.size() / 4.
        ASSERT_EQ(Compress(pcm + "odd", kStereo, kLevelFast, total), Status::Ok);
        EXPECT_EQ(Python(script, {m_strPath}), "True True " + std::to_string(pcm.size() / 4) + " 44100");
        EXPECT_EQ(Probe(m_strPath, "duration_ts"), std::to_string(pcm.size() / 4));
        // ffmpeg finds every frame through the seek table.
        EXPECT_TRUE(DecodePcm(m_strPath, 16) == pcm);
    }
}

TEST_F(APEFile, ARefusalLeavesTheDestinationAlone)
{
    // Start has to refuse before it opens the file, or this content would be gone.
    WriteFile(m_strPath, "precious");
    // Each entry is wrong in one field: the first value, the channels, the sample rate or the
    // bits.
    const WaveFormat formats[] = {{3, 2, 44100, 16}, {0xFFFE, 2, 44100, 16}, {1, 0, 44100, 16}, {1, 3, 44100, 16},
                                  {1, 2, 0, 16},     {1, 2, 44100, 20},      {1, 2, 44100, 32}};
    for (const WaveFormat& format : formats)
        EXPECT_EQ(Compress("", format, kLevelFast, 0), Status::BadFormat);
    EXPECT_EQ(Compress("", kStereo, 5000, 0), Status::BadLevel);
    // A refused Start leaves no stream open, so there is nothing to add to or finish.
    EXPECT_EQ(Add("data"), Status::BadState);
    EXPECT_EQ(m_pCompressor->Finish(), Status::BadState);
    EXPECT_EQ(ReadFile(m_strPath), "precious");
}

TEST_F(APEFile, MoreAudioThanTheSeekTableHoldsFails)
{
    const WaveFormat mono{.channels = 1, .sampleRate = 8000, .bitsPerSample = 8};
    // Seventeen full frames, at a byte a block, where Start was told to expect none.
    EXPECT_EQ(Compress(std::string(17 * kFrameBlocks, '\x80'), mono, kLevelFast, 0), Status::TooLarge);
    // The failure sticks: Finish repeats it instead of closing the file as complete.
    EXPECT_EQ(m_pCompressor->Finish(), Status::TooLarge);
}

TEST_P(APELevel, TheFiltersGiveTheSameResidualsWithWideVectorsAsWithNarrow)
{
    // Batches of every length, and values past 16 bits, which the filters clamp.
    std::mt19937 random(GetParam());
    std::vector<int32_t> values(20'000);
    // The first half lies in -2000 to 2000, the second in -100000 to 100000. The cast comes before
    // the subtraction, which would wrap around in unsigned arithmetic.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int32_t>(random() % (i < 10'000 ? 4001 : 200'001)) - (i < 10'000 ? 2000 : 100'000);

    // The widest is the narrow one too on a processor without AVX2.
    const codecs::VectorWidth widths[] = {codecs::VectorWidth::Narrow, codecs::GetWidestVectors()};
    std::vector<int32_t> residuals[2] = {values, values};
    for (size_t w = 0; w < 2; ++w)
    {
        std::vector<int32_t>& batch = residuals[w];
        const auto filters = CreateNeuralFilters(GetParam(), widths[w]);
        // The lengths run 1, 4, 13, 40, 121, 364, 69 and so on, between 1 and 1024, and min cuts
        // the last batch to what is left.
        for (size_t start = 0, length = 1; start < batch.size(); start += length, length = length * 3 % 1024 + 1)
        {
            const std::span part = std::span(batch).subspan(start, std::min(length, batch.size() - start));
            // The filters work in place, so each gets the residuals of the one before.
            for (const auto& filter : filters)
                filter->Process(part);
        }
    }
    EXPECT_EQ(residuals[0], residuals[1]);
    // At the fast level the values have to stay as they are; at the others a filter has to change
    // them, or the comparison above would prove nothing.
    EXPECT_EQ(residuals[0] == values, GetParam() == kLevelFast);
}
