#pragma once

#include "tests/support/Files.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test
{

using Command = std::vector<std::string>;

struct Outcome
{
    int status = 0; // The exit code, or 128 plus the signal that ended the program.
    std::string out;
    std::string err;
};

// A program running beside the test, found on PATH and killed when it is abandoned. A missing program throws.
class Process
{
public:
    explicit Process(const Command& command, std::string_view input = {});
    ~Process();

    pid_t Id() const { return m_nId; }
    void Signal(int signal) const;
    bool HasEnded() const;
    Outcome Wait();

    // What it has printed so far.
    std::string Output() const { return ReadFile(m_Streams / "out"); }

private:
    TempFolder m_Streams;
    pid_t m_nId = 0;
};

Outcome Run(const Command& command, std::string_view input = {});

// The standard output of a program that must succeed: any other ending throws, with its standard error.
std::string Output(const Command& command, std::string_view input = {});

// Runs a script in the system's Python, the one that has mutagen, like Output.
std::string Python(const std::string& script, const Command& arguments = {});

// The id of a process that has ended, as a process killed earlier leaves in the names that it made. Throws where none
// can be made.
pid_t GetEndedProcessId();

// Polls until the condition holds. False when it has not within a generous time.
bool WaitUntil(const std::function<bool()>& condition);

} // namespace test
