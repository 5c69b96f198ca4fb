#include "tests/support/Program.h"

#include <chrono>
#include <csignal>
#include <filesystem>

using namespace test;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace
{

using DSDRun = ProgramTest;

// Silence whose samples take no room on the disk.
void WriteSilence(const std::string& path, const PcmFormat& format, uint64_t frames)
{
    const uint64_t bytes = frames * format.FrameBytes();
    std::string wave = MakeWave(format, "");
    const auto size = static_cast<uint32_t>(bytes);
    wave.replace(wave.size() - sizeof size, sizeof size, reinterpret_cast<const char*>(&size), sizeof size);
    WriteFile(path, wave);
    fs::resize_file(path, wave.size() + bytes);
}

// The bytes written so far into the folder's files and those below it.
uintmax_t CountBytesWritten(const std::string& folder)
{
    uintmax_t bytes = 0;
    std::error_code gone;
    for (fs::recursive_directory_iterator next(folder, gone), end; !gone && next != end; next.increment(gone))
    {
        if (next->is_regular_file(gone) && next->path().filename() != "in.wav")
            bytes += next->file_size(gone);
    }
    return bytes;
}

} // namespace

// At a low rate one read of the input holds minutes of it, which the resampler gives back in one long stretch.
TEST_F(DSDRun, ASignalEndsALongRunWithinASecondAtAnyRate)
{
    using std::chrono::steady_clock;
    constexpr PcmFormat kFormats[] = {{16, 6, 100}, {16, 6, 44100}, {32, 2, 352800, /*floating=*/true}};
    for (const PcmFormat& format : kFormats)
    {
        // An hour, or as much of it as fits in a WAVE, which would take many minutes.
        WriteSilence(m_strInput, format, std::min<uint64_t>(uint64_t{format.rate} * 3600, 3e9 / format.FrameBytes()));
        for (const int signal : {SIGTERM, SIGINT})
        {
            SCOPED_TRACE(testing::Message() << format << ", signal " << signal);
            // A shell that runs the tests in the background has SIGINT ignored.
            Process run(Join({"env", "--default-signal"}, Encode("out.dsf", {"--set", "SampleRate=11289600"})));
            // Blocks of every channel are in the file: the run is in the middle of its work.
            ASSERT_TRUE(WaitUntil([&] { return CountBytesWritten(m_Folder.Path()) > 92 + 4 * 4096 * 6; }));
            const steady_clock::time_point sent = steady_clock::now();
            run.Signal(signal);
            ExpectFailure(run.Wait(), "interrupted");
            EXPECT_LT(steady_clock::now() - sent, std::chrono::seconds(1));
            EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
        }
    }
}

TEST_F(DSDRun, ARateTooLowIsRefusedInOneLine)
{
    WriteInput({16, 2, 99}, 300);
    ExpectFailure(test::Run(Encode("out.dsf")),
                  "the dsd encoder cannot start on 16-bit integer, 2 channels, 99 Hz: DSD takes no input below 100 Hz");
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
}
