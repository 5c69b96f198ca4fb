#pragma once

#include "tests/support/Process.h"
#include "tests/support/Wave.h"

#include <gmock/gmock.h>

namespace test
{

// For tests of the real program, with a folder to work in.
class ProgramTest : public testing::Test
{
protected:
    static Command Orvane(const Command& arguments) { return Join({BuiltPath("orvane")}, arguments); }

    static Command Join(Command first, const Command& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    // Gives the PCM.
    std::string WriteInput(const PcmFormat& format = {}, size_t frames = 10'000, Signal signal = Signal::Music)
    {
        const std::string pcm = MakePcm(format, frames, signal);
        WriteFile(m_strInput, MakeWave(format, pcm));
        return pcm;
    }

    // The command that encodes the input into a file of the folder.
    Command Encode(const std::string& name, const Command& options = {}) const
    {
        return Join(Orvane({"encode", m_strInput, m_Folder / name}), options);
    }

    // One clear line, and nothing else.
    static void ExpectFailure(const Outcome& outcome, const std::string& words, int status = 1)
    {
        EXPECT_EQ(outcome.status, status) << outcome.err;
        EXPECT_THAT(outcome.err, testing::MatchesRegex("orvane: [^\r\n]+\n"));
        EXPECT_THAT(outcome.err, testing::HasSubstr(words));
        EXPECT_EQ(outcome.out, "");
    }

    TempFolder m_Folder;
    std::string m_strInput = m_Folder / "in.wav";
};

} // namespace test
