/*
 * Runs other programs for the tests, with their standard streams bound to files in a temporary
 * folder, so that a child never stalls on a full pipe and its output can be read while it runs.
 * The constructor starts the child, and Wait collects its ending and clears the id. An id that is
 * still set tells the destructor to kill and collect the child itself. Python builds on Output,
 * and Output on Run, which starts a program and waits for it.
 */
#include "tests/support/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test
{

Process::Process(const Command& command, std::string_view input)
{
    const std::string in = m_Streams / "in", out = m_Streams / "out", err = m_Streams / "err";
    WriteFile(in, input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT, 0600);

    // The pointers lead into the strings of `command`, which outlives the spawn. The list must end
    // with a null pointer.
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    const int error = posix_spawnp(&m_nId, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error instead of setting errno. A constructor that throws runs no
    // destructor, so no kill follows.
    if (error)
        throw std::runtime_error("cannot run " + command[0] + ": " + std::strerror(error));
}

Process::~Process()
{
    // After Wait the id is 0, and kill with 0 would strike the test's own process group.
    if (!m_nId)
        return;
    kill(m_nId, SIGKILL);
    waitpid(m_nId, nullptr, 0);
}

void Process::Signal(int signal) const
{
    if (m_nId)
        kill(m_nId, signal);
}

bool Process::HasEnded() const
{
    siginfo_t info = {};
    // WNOWAIT leaves the ended child to be collected, so Wait still gets its status. While it
    // runs, WNOHANG returns 0 and si_pid stays 0.
    return waitid(P_PID, m_nId, &info, WEXITED | WNOHANG | WNOWAIT) < 0 || info.si_pid != 0;
}

Outcome Process::Wait()
{
    int status = 0;
    while (waitpid(m_nId, &status, 0) < 0)
    {
        if (errno != EINTR)
            throw std::runtime_error("lost a child process");
    }
    // The system may now give the number to another process, which neither Signal nor the
    // destructor may hit.
    m_nId = 0;
    // A child killed by SIGKILL, signal 9, gives 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), Output(), ReadFile(m_Streams / "err")};
}

Outcome Run(const Command& command, std::string_view input)
{
    return Process(command, input).Wait();
}

std::string Output(const Command& command, std::string_view input)
{
    Outcome outcome = Run(command, input);
    if (outcome.status != 0)
        throw std::runtime_error(command[0] + " ended with " + std::to_string(outcome.status) + ": " + outcome.err);
    return std::move(outcome.out);
}

std::string Python(const std::string& script, const Command& arguments)
{
    Command command = {"/usr/bin/python3", "-c", script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Output(command);
}

bool WaitUntil(const std::function<bool()>& condition)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(30);
    // Checked before the clock, so the condition is tried at least once, and once more after the
    // last sleep.
    while (!condition())
    {
        if (steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

pid_t GetEndedProcessId()
{
    const pid_t ended = fork();
    // _exit skips the exit handlers and buffered output that the child inherited from the test.
    if (ended == 0)
        _exit(0);
    if (ended < 0 || waitpid(ended, nullptr, 0) != ended)
        throw std::runtime_error(std::string("No process ended: ") + std::strerror(errno));
    return ended;
}

} // namespace test
