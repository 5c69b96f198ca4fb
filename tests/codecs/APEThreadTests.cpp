/*
 * Tests the APE compressor with several processors: the file must not depend on their number,
 * write failures and exhausted memory have to reach the caller, and the frames in flight must fit
 * a memory limit. For this it replaces the global operators new and delete, which count the bytes
 * held by the whole program and can make one allocation on a worker fail. The tests arm the
 * failure or reset the peak only after Start, so that just the later work is affected.
 */
#include "codecs/ape/APECompress.h"
#include "tests/codecs/APEFile.h"
#include "tests/support/FileSizeLimit.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <malloc.h>
#include <new>
#include <thread>

using namespace APE;
using namespace test;

namespace
{

// Set, the next allocation on a thread other than the first fails, as on a worker that runs out of memory.
std::atomic<bool> g_bFailOnWorker = false;
// Set during static initialization, and so on the thread that enters main.
const std::thread::id kFirstThread = std::this_thread::get_id();

// The bytes that new holds, and the most it has held at once since the count was last set.
std::atomic<int64_t> g_nHeldBytes = 0;
std::atomic<int64_t> g_nMostHeldBytes = 0;

void* Allocate(std::size_t size)
{
    // The exchange comes last, so that the first thread can't use up the flag, and of several
    // workers arriving at once only one sees true and fails.
    if (g_bFailOnWorker.load() && std::this_thread::get_id() != kFirstThread && g_bFailOnWorker.exchange(false))
        return nullptr;
    // malloc may answer null for 0 bytes, which operator new would take for exhausted memory.
    void* memory = std::malloc(size > 0 ? size : 1);
    if (memory)
    {
        // Counts the usable size of the block, not the size asked for, because Release can find
        // out only the former and has to subtract the same amount.
        const int64_t held = g_nHeldBytes += malloc_usable_size(memory);
        int64_t most = g_nMostHeldBytes.load();
        // A failed exchange loads the current peak into most, so the loop ends once this value is
        // stored or another thread has stored one at least as large.
        while (held > most && !g_nMostHeldBytes.compare_exchange_weak(most, held))
        {}
    }
    return memory;
}

void Release(void* memory)
{
    // The size has to be read before the block is freed. For null it is 0, and free does nothing.
    g_nHeldBytes -= malloc_usable_size(memory);
    std::free(memory);
}

struct APELevelAndDepth : APEFile, testing::WithParamInterface<std::tuple<int, int>>
{};

struct APEProcessors : APEFile, testing::WithParamInterface<int>
{};

} // namespace

void* operator new(std::size_t size)
{
    // The throwing form must not return null, so a failure made by Allocate turns into bad_alloc
    // here.
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
// The forms of delete all end in Release, as a block from any new above may come back through any
// of them, and one that bypassed the count would shift it for good.
void operator delete(void* memory) noexcept
{
    Release(memory);
}
void operator delete[](void* memory) noexcept
{
    Release(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    Release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    Release(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    Release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    Release(memory);
}

TEST_P(APELevelAndDepth, AnyNumberOfProcessorsWritesTheSameFile)
{
    const auto [level, bits] = GetParam();
    const size_t blocks = GetBlocksPerFrame(level);
    for (const uint16_t channels : {1, 2})
    {
        // Two and five sixths frames: the noise starts in the middle of the second, and the
        // silence ends in a short third.
        const std::string pcm = MakePcm(Signal::Music, bits, channels, blocks + blocks / 2) +
                                MakePcm(Signal::Noise, bits, channels, blocks / 3) +
                                MakePcm(Signal::Silence, bits, channels, blocks);
        const WaveFormat format{.channels = channels, .sampleRate = 44100, .bitsPerSample = uint16_t(bits)};
        std::string files[2];
        for (const int processors : {1, 5})
        {
            m_pCompressor = CreateIAPECompress(processors);
            ASSERT_EQ(Compress(pcm, format, level, kUnknownAudioBytes), Status::Ok);
            // One processor writes to index 0, five to index 1.
            files[processors > 1] = ReadFile(m_strPath);
        }
        EXPECT_TRUE(files[0] == files[1]) << channels << " channels";
    }
}

// As a signal would leave it, the frames already given are in the file.
TEST_F(APEFile, AnEndWithoutFinishKeepsTheFramesGivenWhateverTheProcessors)
{
    const std::string pcm = MakePcm(Signal::Music, 16, 2, 4 * kFrameBlocks + 10);
    std::string files[2];
    for (const int processors : {1, 4})
    {
        m_pCompressor = CreateIAPECompress(processors);
        ASSERT_EQ(m_pCompressor->Start(m_strPath.c_str(), kStereo, kUnknownAudioBytes, kLevelNormal), Status::Ok);
        ASSERT_EQ(Add(pcm), Status::Ok);
        // Destroys the compressor with the stream still open.
        m_pCompressor.reset();
        files[processors > 1] = ReadFile(m_strPath);
    }
    // Rules out that both files are equal only because neither has more than its headers.
    EXPECT_GT(files[0].size(), pcm.size() / 3);
    EXPECT_TRUE(files[0] == files[1]);
}

TEST_P(APEProcessors, AWriteFailureAtAnyPointIsReported)
{
    m_pCompressor = CreateIAPECompress(GetParam());
    const std::string pcm = MakePcm(Signal::Music, 16, 2, 3 * kFrameBlocks + 100);
    // An undisturbed run first, to learn the size of the whole file.
    ASSERT_EQ(Compress(pcm, kStereo, kLevelFast, 0), Status::Ok);
    const size_t size = ReadFile(m_strPath).size();

    // The first limit ends within the 76 bytes of headers, the second amid the frames and the
    // others just before the end. Each round starts a new stream on the same compressor, so a
    // failed one must not block the next.
    for (const size_t room : {size_t{50}, size / 2, size - 100, size - 1})
    {
        const FileSizeLimit limit(room);
        EXPECT_EQ(Compress(pcm, kStereo, kLevelFast, 0), Status::WriteFailed) << room;
        EXPECT_EQ(m_pCompressor->Finish(), Status::WriteFailed) << room;
    }

    // The folder doesn't exist, so the file can't be created.
    m_strPath = m_Folder / "missing/out.ape";
    EXPECT_EQ(Compress(pcm, kStereo, kLevelFast, 0), Status::OpenFailed);
}

// Incompressible PCM comes out larger than it goes in. On many processors, what the frames in flight hold leaves the
// rest of the 64 MiB that an encode may take to the program around it.
TEST_P(APELevelAndDepth, FramesInFlightStayWithinTheirMemoryOnManyProcessors)
{
    constexpr int kProcessors = 15;
    // Leaves 20 of the 64 MiB to the rest.
    constexpr int64_t kMostBytes = int64_t{44} << 20;
    const auto [level, bits] = GetParam();
    const size_t blocks = GetBlocksPerFrame(level);
    // Both counts exceed the fifteen processors, so there is a frame for each of them at once.
    const size_t frames = level == kLevelExtraHigh ? 20 : 36;
    for (const uint16_t channels : {1, 2})
    {
        const std::string frame = MakePcm(Signal::Noise, bits, channels, blocks);
        const WaveFormat format{.channels = channels, .sampleRate = 44100, .bitsPerSample = uint16_t(bits)};
        m_pCompressor = CreateIAPECompress(kProcessors);
        ASSERT_EQ(m_pCompressor->Start(m_strPath.c_str(), format, kUnknownAudioBytes, level), Status::Ok);
        // The peak starts again from what is held now, so the PCM and whatever Start allocated
        // don't count.
        const int64_t before = g_nMostHeldBytes = g_nHeldBytes.load();
        for (size_t i = 0; i < frames; ++i)
            ASSERT_EQ(Add(frame), Status::Ok);
        ASSERT_EQ(m_pCompressor->Finish(), Status::Ok);
        EXPECT_LE(g_nMostHeldBytes - before, kMostBytes) << channels << " channels";
        // Confirms that the noise really grew, and thus that the limit was tested with the largest
        // output.
        EXPECT_GT(std::filesystem::file_size(m_strPath), frames * frame.size()) << channels << " channels";
    }
}

INSTANTIATE_TEST_SUITE_P(, APEProcessors, testing::Values(1, 4), testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(, APELevelAndDepth, testing::Combine(kLevels, testing::Values(8, 16, 24)));

// The frames after the one that failed are lost, so the stream fails and does not end as a whole file.
TEST_F(APEFile, AWorkerOutOfMemoryFailsTheStream)
{
    const std::string pcm = MakePcm(Signal::Music, 16, 2, 6 * kFrameBlocks);
    m_pCompressor = CreateIAPECompress(4);
    ASSERT_EQ(m_pCompressor->Start(m_strPath.c_str(), kStereo, kUnknownAudioBytes, kLevelFast), Status::Ok);
    g_bFailOnWorker = true;
    bool thrown = false;
    try
    {
        // The step is in bytes, a quarter of a frame at 4 bytes a block, so 24 calls follow. The
        // exception may come out of any of them or of Finish, and the statuses don't matter.
        for (size_t offset = 0; offset < pcm.size(); offset += kFrameBlocks)
            (void)Add(pcm.substr(offset, kFrameBlocks));
        (void)m_pCompressor->Finish();
    }
    catch (const std::bad_alloc&)
    {
        thrown = true;
    }
    ASSERT_TRUE(thrown);
    // The flag is down only if a worker took it, so the exception is the one provoked here.
    EXPECT_FALSE(g_bFailOnWorker);
    EXPECT_NE(Add(pcm.substr(0, 4)), Status::Ok);
    EXPECT_NE(m_pCompressor->Finish(), Status::Ok);
}
