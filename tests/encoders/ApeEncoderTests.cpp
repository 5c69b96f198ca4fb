/*
 * Checks the APE encoder by the header fields it writes, by decoding its output, and by comparing
 * files and thread counts with one processor and with many. The header tests finish a whole encode
 * into m_strOutput before they read a field back at a fixed offset. The processor tests do the
 * same work pinned and unpinned.
 */
#include "audio/ByteOrder.h"
#include "core/threads/UsableProcessors.h"
#include "tests/encoders/PluginTest.h"
#include "tests/encoders/Processors.h"

#include <optional>

using namespace test;
using ApeEncoder = PluginTest;

namespace
{

template <typename T>
T ReadField(const std::string& path, size_t offset)
{
    // The temporary string lives until the whole return expression is done, so the pointer into it
    // stays valid during the load.
    return LoadLittleEndian<T>(reinterpret_cast<const uint8_t*>(ReadFile(path).data()) + offset);
}

constexpr size_t kSeekTableBytesOffset = 16;
constexpr size_t kLevelOffset = 52;

} // namespace

TEST_F(ApeEncoder, WritesTheChosenLevelAndReplacesAnyOther)
{
    const std::string pcm = MakePcm(Signal::Music, 24, 2, 5000);
    // Settings 1000 and 4000 are written as they are, while 5000, 2500 and 0 become 2000.
    for (const auto& [setting, level] : {std::pair{1000, 1000}, {4000, 4000}, {5000, 2000}, {2500, 2000}, {0, 2000}})
    {
        const Encoder encoder = Create(ENCODER_INDEX_APE, KXString("Compression=" + std::to_string(setting)));
        ASSERT_TRUE(EncodeAll(*encoder, {24, 2, 96000}, pcm));
        EXPECT_EQ(ReadField<uint16_t>(m_strOutput, kLevelOffset), level);
    }
    // The last pass ran with setting 0, so this decodes a file made at the substituted level.
    EXPECT_TRUE(DecodePcm(m_strOutput, 24) == pcm);
}

TEST_F(ApeEncoder, SizesTheSeekTableForAFifthMoreThanAnnounced)
{
    // 73728 sample frames of 16-bit stereo. A total of 100 such blocks gives 100 * 6 / 5 + 1 = 121
    // entries.
    constexpr int64_t kFrameBytes = 73728 * 4;
    for (const auto& [total, entries] :
         {std::pair<int64_t, uint32_t>{100 * kFrameBytes, 121}, {10000 * kFrameBytes, 12001}, {-1, 58255}})
    {
        // Only four bytes are fed, so the table's size follows from the announced total and not
        // from the data.
        ASSERT_TRUE(EncodeAll(*Create(ENCODER_INDEX_APE), {}, "four", total));
        EXPECT_EQ(ReadField<uint32_t>(m_strOutput, kSeekTableBytesOffset), 4 * entries);
    }
}

TEST_F(ApeEncoder, FailsWithoutAStartAndOnAnExtensibleRecord)
{
    const Encoder encoder = Create(ENCODER_INDEX_APE);
    EXPECT_FALSE(Feed(*encoder, "four"));
    EXPECT_FALSE(encoder->FinishBufferBased());
    EXPECT_FALSE(encoder->StartBufferBased(nullptr, -1));

    // A refused start leaves the encoder unable to take data or finish, and no output file behind.
    EXPECT_FALSE(Start(*encoder, {.extensible = true}));
    EXPECT_FALSE(Feed(*encoder, "four"));
    EXPECT_FALSE(encoder->FinishBufferBased());
    EXPECT_FALSE(Exists(m_strOutput));
}

TEST_F(ApeEncoder, TheProgramPinnedToOneProcessorWritesTheFileThatItWritesOnAll)
{
    const std::string input = m_Folder / "in.wav";
    WriteFile(input, MakeWave({}, MakePcm(Signal::Music, 16, 2, 3 * 73728 + 5)));
    for (const char* level : {"1000", "2000", "3000", "4000"})
    {
        std::string files[2];
        for (const bool pinned : {true, false})
        {
            const Outcome outcome =
                EncodeWithProgram(pinned, input, m_Folder / "out.ape", {"--set", std::string("Compression=") + level});
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            files[pinned] = ReadFile(m_Folder / "out.ape");
        }
        EXPECT_TRUE(files[0] == files[1]) << level;
    }
}

// A worker for each usable processor, none on one, and none after the encoder.
TEST_F(ApeEncoder, NoWorkerOutlivesItsEncoder)
{
    for (const bool pinned : {true, false})
    {
        const std::optional<PinnedToOneProcessor> pin =
            pinned ? std::optional<PinnedToOneProcessor>(std::in_place) : std::nullopt;
        const size_t threads = CountThreads();
        {
            // The inner block destroys the encoder, without a finish, before the threads are
            // counted again.
            const Encoder encoder = Create(ENCODER_INDEX_APE);
            ASSERT_TRUE(Start(*encoder));
            ASSERT_TRUE(Feed(*encoder, MakePcm(Signal::Music, 16, 2, 3 * 73728)));
            const int workers = GetUsableProcessorCount() > 1 ? GetUsableProcessorCount() : 0;
            if (pinned)
            {
                EXPECT_EQ(CountThreads(), threads);
            }
            else
            {
                EXPECT_GE(CountThreads(), threads + workers);
            }
        }
        EXPECT_EQ(CountThreads(), threads);
    }
}
