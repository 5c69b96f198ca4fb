#include "audio/ByteOrder.h"
#include "core/files/KXFileSystem.h"
#include "core/threads/UsableProcessors.h"
#include "tests/encoders/PluginTest.h"
#include "tests/encoders/Processors.h"
#include "tests/support/FileSizeLimit.h"

#include <optional>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sys/wait.h>
#include <unistd.h>

using namespace test;
using testing::ElementsAreArray;

namespace
{

using AppleLossless = PluginTest;

// A tone of its own in each channel, for a little more than one packet.
std::string MakeTones(int channels)
{
    constexpr size_t kFrames = 5000;
    std::string pcm;
    for (size_t frame = 0; frame < kFrames; ++frame)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            const double phase = 2 * std::numbers::pi * 110 * (channel + 1) * static_cast<double>(frame) / 44100;
            const auto sample = static_cast<int16_t>(std::lround(8000 * std::sin(phase)));
            pcm.append(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
    }
    return pcm;
}

// For each decoded channel, the input channel whose tone it carries, or -1.
std::vector<int> FindChannels(const std::string& input, const std::string& decoded, int channels)
{
    const auto channelOf = [channels](const std::string& pcm, int channel) {
        std::string samples;
        for (size_t at = channel * sizeof(int16_t); at < pcm.size(); at += channels * sizeof(int16_t))
            samples += pcm.substr(at, sizeof(int16_t));
        return samples;
    };
    std::vector<int> found;
    for (int channel = 0; channel < channels; ++channel)
    {
        found.push_back(-1);
        for (int source = 0; source < channels && decoded.size() == input.size(); ++source)
        {
            if (channelOf(decoded, channel) == channelOf(input, source))
                found.back() = source;
        }
    }
    return found;
}

struct Layout
{
    int channels;
    uint32_t mask; // None, or that of an extensible format.
    std::vector<int> decoded;
};

void PrintTo(const Layout& layout, std::ostream* stream)
{
    *stream << layout.channels << " channels, mask 0x" << std::hex << layout.mask;
}

// ffmpeg gives each count its usual WAVE layout, so the input's own order comes back.
const Layout kLayouts[] = {
    {3, 0, {0, 1, 2}},
    {4, 0, {0, 1, 2, 3}},
    {5, 0, {0, 1, 2, 3, 4}},
    {6, 0, {0, 1, 2, 3, 4, 5}},
    {7, 0, {0, 1, 2, 3, 4, 5, 6}},
    {8, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
    // A mask with other speakers than the stored layout's, and one that names too few, change nothing.
    {4, 0x33, {0, 1, 2, 3}},
    {6, 0x3, {0, 1, 2, 3, 4, 5}},
    // Side surrounds stand where ffmpeg has the back ones: a 6.1 puts its back centre behind them, and a 7.1 with
    // centre fronts has them last.
    {5, 0x607, {0, 1, 2, 3, 4}},
    {7, 0x70F, {0, 1, 2, 3, 5, 6, 4}},
    {8, 0x6CF, {0, 1, 2, 3, 6, 7, 4, 5}},
};

struct ChannelOrder : PluginTest, testing::WithParamInterface<Layout>
{};

} // namespace

TEST_P(ChannelOrder, EachToneReachesItsSpeaker)
{
    const Layout& layout = GetParam();
    const PcmFormat format{.channels = layout.channels, .extensible = layout.mask != 0};
    std::string record = MakeFormatRecord(format);
    if (layout.mask != 0)
        record.replace(20, sizeof layout.mask, reinterpret_cast<const char*>(&layout.mask), sizeof layout.mask);
    const std::string pcm = MakeTones(layout.channels);

    for (const int index : {ENCODER_INDEX_ALAC, ENCODER_INDEX_FLAC})
    {
        // FLAC keeps the input's order and writes no mask.
        if (index == ENCODER_INDEX_FLAC && layout.mask != 0)
            continue;
        const Encoder encoder = Create(index);
        ASSERT_TRUE(
            encoder->StartBufferBased(reinterpret_cast<const tWAVEFORMATEX*>(record.data()), kUnknownTotalBytes));
        ASSERT_TRUE(Feed(*encoder, pcm) && encoder->FinishBufferBased());
        EXPECT_THAT(FindChannels(pcm, DecodePcm(m_strOutput, format), layout.channels),
                    ElementsAreArray(layout.decoded))
            << "encoder " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(, ChannelOrder, testing::ValuesIn(kLayouts));

TEST_F(AppleLossless, TwentyBitsComeInThreeBytesAndACutFrameIsDropped)
{
    const PcmFormat format{.bits = 20};
    for (const size_t frames : {8192, 10'000})
    {
        const std::string pcm = MakePcm(format, frames);
        ASSERT_TRUE(EncodeAll(*Create(ENCODER_INDEX_ALAC), format, pcm + "cut"));
        EXPECT_TRUE(DecodePcm(m_strOutput, format) == pcm);
    }
}

TEST_F(AppleLossless, OtherProgramsAgreeOnLengthAndFormat)
{
    const auto describe = [this](const PcmFormat& format, size_t frames) {
        const Encoder encoder = Create(ENCODER_INDEX_ALAC);
        EXPECT_TRUE(EncodeAll(*encoder, format, MakePcm(format, frames)));
        EXPECT_FALSE(encoder->FinishBufferBased());
        return Python("import mutagen.mp4, sys; info = mutagen.mp4.MP4(sys.argv[1]).info\n"
                      "print(info.codec, info.length, info.sample_rate, info.bits_per_sample, info.channels, end='')",
                      {m_strOutput});
    };
    EXPECT_EQ(describe({}, 0), "alac 0.0 44100 16 2");
    EXPECT_EQ(describe({24, 8, 96000}, 24'000), "alac 0.25 96000 24 8");
    EXPECT_EQ(Probe(m_strOutput, "duration"), "0.250000");
}

namespace
{

// The payload of the top-level atom "mdat": the packets, back to back.
std::string GetPackets(const std::string& file)
{
    for (size_t offset = 0; offset + 8 <= file.size();)
    {
        const auto size = LoadBigEndian<uint32_t>(reinterpret_cast<const uint8_t*>(&file[offset]));
        if (file.compare(offset + 4, 4, "mdat") == 0)
            return file.substr(offset + 8, size - 8);
        if (size < 8)
            break;
        offset += size;
    }
    return "no mdat";
}

} // namespace

TEST_F(AppleLossless, OneProcessorOrAllGiveTheSamePacketsAtEveryDepth)
{
    // Every channel count too: runs of one to sixteen packets, and channels stored in an order of their own.
    const PcmFormat formats[] = {{16, 1}, {16, 2}, {20, 3}, {20, 4}, {24, 5}, {24, 6}, {32, 7}, {32, 8}};
    for (const PcmFormat& format : formats)
    {
        const std::string pcm = MakePcm(format, 30 * 4096 + 7) + MakePcm(format, 9000, Signal::Noise);
        std::string packets[2];
        for (const bool pinned : {true, false})
        {
            const std::optional<PinnedToOneProcessor> pin =
                pinned ? std::optional<PinnedToOneProcessor>(std::in_place) : std::nullopt;
            ASSERT_TRUE(EncodeAll(*Create(ENCODER_INDEX_ALAC), format, pcm));
            packets[pinned] = GetPackets(ReadFile(m_strOutput));
        }
        EXPECT_GT(packets[0].size(), pcm.size() / 3);
        EXPECT_TRUE(packets[0] == packets[1]) << format;
    }
}

// As a signal would leave it: the packets given so far, and no thread of the encoder.
TEST_F(AppleLossless, AnEndWithoutFinishKeepsThePacketsGivenAndEndsTheWorkers)
{
    const PcmFormat format;
    const std::string pcm = MakePcm(format, 50 * 4096 + 100);
    std::string files[2];
    for (const bool pinned : {true, false})
    {
        const std::optional<PinnedToOneProcessor> pin =
            pinned ? std::optional<PinnedToOneProcessor>(std::in_place) : std::nullopt;
        const size_t threads = CountThreads();
        Encoder encoder = Create(ENCODER_INDEX_ALAC);
        ASSERT_TRUE(Start(*encoder, format));
        ASSERT_TRUE(Feed(*encoder, pcm));
        if (!pinned)
        {
            EXPECT_GE(CountThreads(), threads + GetUsableProcessorCount());
        }
        encoder.reset();
        EXPECT_EQ(CountThreads(), threads);
        files[pinned] = ReadFile(m_strOutput);
    }
    EXPECT_EQ(files[0].size(), files[1].size());
    EXPECT_TRUE(files[0] == files[1]);
}

TEST_F(AppleLossless, TheProgramPinnedToOneProcessorWritesThePacketsThatItWritesOnAll)
{
    const PcmFormat format{24, 2};
    const std::string input = m_Folder / "in.wav";
    WriteFile(input, MakeWave(format, MakePcm(format, 20 * 4096 + 5)));
    std::string packets[2];
    for (const bool pinned : {true, false})
    {
        const Outcome outcome = EncodeWithProgram(pinned, input, m_Folder / "out.m4a");
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        packets[pinned] = GetPackets(ReadFile(m_Folder / "out.m4a"));
    }
    EXPECT_GT(packets[0].size(), 20 * 4096);
    EXPECT_TRUE(packets[0] == packets[1]);
}

TEST_F(AppleLossless, TheFirstFailedWriteEndsTheEncodeWithItsReason)
{
    constexpr size_t kBuffer = 1 << 16;
    const PcmFormat format;
    // Well beyond what the runs in flight hold.
    std::string pcm = MakePcm(format, 192 * kBuffer, Signal::Noise);
    for (const bool pinned : {true, false})
    {
        SCOPED_TRACE(pinned ? "one processor" : "all processors");
        const std::optional<PinnedToOneProcessor> pin =
            pinned ? std::optional<PinnedToOneProcessor>(std::in_place) : std::nullopt;
        const Encoder encoder = Create(ENCODER_INDEX_ALAC);
        ASSERT_TRUE(Start(*encoder, format));
        const FileSizeLimit limit(100'000);
        size_t fed = 0;
        errno = 0;
        while (fed < pcm.size() && encoder->EncodeBufferBased(reinterpret_cast<unsigned char*>(&pcm[fed]), kBuffer))
            fed += kBuffer;
        EXPECT_LT(fed, pcm.size() / 2);
        EXPECT_EQ(errno, EFBIG);
        EXPECT_FALSE(encoder->FinishBufferBased());
        EXPECT_LE(std::filesystem::file_size(m_strOutput), 100'000u);
    }
}

// A process killed while it finishes a file leaves its copy behind, which the next start removes, whatever process has
// its maker's id by now: one that still writes its copy holds it. A copy of this process's own stays.
TEST_F(AppleLossless, AStartRemovesTheCopiesThatEndedProcessesLeft)
{
    const pid_t ended = GetEndedProcessId();

    const std::string folder = KXFileSystem::GetDirectoryTempKX().ToUTF8();
    const std::string prefix = folder + "TempMp4FileForTagging ";
    const std::string left[] = {prefix + std::to_string(ended) + " - 12.mp4",
                                prefix + std::to_string(ended) + " - 12 (2).mp4",
                                prefix + std::to_string(getppid()) + " - 3.mp4"};
    const std::string kept[] = {prefix + std::to_string(getpid()) + " - 12.mp4",
                                prefix + std::to_string(ended) + " - 12.m4a",
                                prefix + std::to_string(ended) + ".mp4",
                                prefix + "x - 3.mp4",
                                prefix + "99999999999 - 3.mp4",
                                folder + "Lame - 3.tmp"};
    std::filesystem::create_directories(folder);
    for (const std::string& path : left)
        WriteFile(path, "copy");
    for (const std::string& path : kept)
        WriteFile(path, "copy");

    ASSERT_TRUE(EncodeAll(*Create(ENCODER_INDEX_ALAC), {}, MakePcm({}, 100)));
    for (const std::string& path : left)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
}
