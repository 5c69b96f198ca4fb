#include "tests/support/Program.h"

#include <csignal>
#include <filesystem>

using namespace test;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace
{

constexpr const char* kExtensions[] = {"flac", "ogg", "wav", "aif", "m4a", "ape", "dsf", "mp3"};

class EveryFormat : public ProgramTest, public testing::WithParamInterface<const char*>
{
protected:
    void ExpectOldFileAlone() const
    {
        EXPECT_EQ(ReadFile(m_Folder / m_strName), "precious");
        EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav", m_strName));
    }

    // An hour and a half of silence that takes no room on the disk.
    void WriteLongInput() const
    {
        constexpr uint32_t kBytes = 1'000'000'000;
        std::string header = MakeWave({}, "");
        header.replace(header.size() - sizeof kBytes, sizeof kBytes, reinterpret_cast<const char*>(&kBytes),
                       sizeof kBytes);
        WriteFile(m_strInput, header);
        fs::resize_file(m_strInput, header.size() + kBytes);
    }

    const std::string m_strName = std::string("out.") + GetParam();
};

} // namespace

TEST_P(EveryFormat, AFailedWriteLeavesTheOldFile)
{
    WriteInput({}, 200'000, Signal::Noise);
    Output(Encode(m_strName));
    const auto size = fs::file_size(m_Folder / m_strName);
    WriteFile(m_Folder / m_strName, "precious");

    // The smallest limit still has room for the process block and the settings store.
    for (const auto limit : {uintmax_t{65'536}, (65'536 + size) / 2, size - 1})
    {
        SCOPED_TRACE(limit);
        const Outcome outcome = test::Run(
            Join({"prlimit", "--core=0", "--fsize=" + std::to_string(limit)}, Encode(m_strName, {"--force"})));
        ExpectFailure(outcome, "encoder failed");
        ExpectOldFileAlone();
    }
}

TEST_P(EveryFormat, ASignalLeavesTheOldFile)
{
    WriteLongInput();
    WriteFile(m_Folder / m_strName, "precious");
    for (const int signal : {SIGINT, SIGTERM})
    {
        // A shell that runs the tests in the background has SIGINT ignored.
        Process run(Join({"env", "--default-signal"}, Encode(m_strName, {"--force"})));
        ASSERT_TRUE(WaitUntil([this] { return m_Folder.List().size() > 2; }));
        run.Signal(signal);
        ExpectFailure(run.Wait(), "interrupted");
        ExpectOldFileAlone();
    }
}

TEST_P(EveryFormat, HostileRelativeNamesMeanThemselves)
{
    WriteInput({}, 2000);
    Output(Encode(m_strName));
    const auto size = fs::file_size(m_Folder / m_strName);

    for (const std::string name : {"a b'c\"d $(e) `f`", "100%25 %in", "song.mp3;2", "🎵 é", "-x", "a\\b*?", "file:"})
    {
        SCOPED_TRACE(name);
        const std::string output = name + "/" + name + "." + GetParam();
        WriteFile(m_Folder / name + "/" + name, ReadFile(m_strInput));
        Output(Join({"env", "-C", m_Folder.Path()}, Orvane({"encode", "./" + name + "/" + name, "./" + output})));
        EXPECT_EQ(fs::file_size(m_Folder / output), size);
        EXPECT_EQ(fs::remove_all(m_Folder / name), 3u);
        EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav", m_strName));
    }
}

INSTANTIATE_TEST_SUITE_P(, EveryFormat, testing::ValuesIn(kExtensions),
                         [](const auto& info) { return std::string(info.param); });
