#include "encoders/CShellProcess.h"

#include "core/app/KXTimer.h"
#include "core/text/KXString.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kSignalExitBase = 128;
constexpr int kUnknownExit = 255;
constexpr int kGraceMilliseconds = 1000;
constexpr int kPollMilliseconds = 2;
constexpr int kMillisecondsPerSecond = 1000;
constexpr long kNanosecondsPerMillisecond = 1'000'000;

// What follows runs in the forked child of a process that may have other threads, so it calls only what is safe there:
// no allocation and no lock.

int GetExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalExitBase + WTERMSIG(status);
}

long GetMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kMillisecondsPerSecond + now.tv_nsec / kNanosecondsPerMillisecond;
}

// The command itself, with the signals and streams of a fresh program.
[[noreturn]] void RunCommand(char* const* arguments)
{
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    // Outside the terminal's foreground group, a program that asked a question there would be stopped for good.
    const int input = open("/dev/null", O_RDONLY);
    if (input >= 0 && input != STDIN_FILENO)
    {
        dup2(input, STDIN_FILENO);
        close(input);
    }
    close_range(STDERR_FILENO + 1, ~0U, 0);
    execve("/bin/sh", arguments, environ);
    _exit(kUnknownExit);
}

// Ends the whole group, the command's own programs too, asking first.
[[noreturn]] void EndGroup(int childEnded, pid_t command)
{
    kill(0, SIGTERM);
    pollfd child = {childEnded, POLLIN, 0};
    for (const long deadline = GetMilliseconds() + kGraceMilliseconds; GetMilliseconds() < deadline;)
    {
        signalfd_siginfo info;
        const long remaining = std::max(deadline - GetMilliseconds(), 0L);
        if (poll(&child, 1, static_cast<int>(remaining)) > 0 && read(childEnded, &info, sizeof info) > 0 &&
            waitpid(command, nullptr, WNOHANG) == command)
            break;
    }
    kill(0, SIGKILL);
    _exit(kUnknownExit);
}

// Stands between this process and the command, in the command's group, for as long as either lives. It ends with the
// command's exit code; when this process ends first, even by SIGKILL, it ends the command. `lifeline` is the reading
// end of a pipe that only this process writes to, so it reads its end once the process is gone.
[[noreturn]] void Supervise(int lifeline, int writingEnd, char* const* arguments)
{
    close(writingEnd);
    setpgid(0, 0);
    // A signal to the group is for the command: this one waits for the command to answer it. It reaps the command
    // itself, also when this process has its own children reaped for it.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &defaults, nullptr);

    // Nothing else of this process's may stay open here: a copy of another command's lifeline would keep it alive.
    constexpr int kLifeline = STDERR_FILENO + 1;
    if (lifeline != kLifeline)
    {
        if (dup3(lifeline, kLifeline, O_CLOEXEC) < 0)
            _exit(kUnknownExit);
        close(lifeline);
    }
    close_range(kLifeline + 1, ~0U, 0);

    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    const int childEnded = signalfd(-1, &childSignal, SFD_CLOEXEC);
    const pid_t command = childEnded < 0 ? -1 : _Fork();
    if (command == 0)
        RunCommand(arguments);
    if (command < 0)
        _exit(kUnknownExit);

    pollfd watched[] = {{kLifeline, POLLIN, 0}, {childEnded, POLLIN, 0}};
    for (;;)
    {
        if (poll(watched, std::size(watched), -1) < 0)
            continue;
        if (watched[0].revents != 0)
            EndGroup(childEnded, command);
        signalfd_siginfo info;
        int status = 0;
        if (watched[1].revents != 0 && read(childEnded, &info, sizeof info) > 0 &&
            waitpid(command, &status, WNOHANG) == command)
            _exit(GetExitCode(status));
    }
}

} // namespace

bool CShellProcess::Start(const KXString& command)
{
    Terminate();

    std::string shell = "sh", option = "-c", text = command.ToFileSystemName();
    char* const arguments[] = {shell.data(), option.data(), text.data(), nullptr};
    int lifeline[2];
    if (pipe2(lifeline, O_CLOEXEC) != 0)
        return false;

    const pid_t child = fork();
    if (child == 0)
        Supervise(lifeline[0], lifeline[1], arguments);
    close(lifeline[0]);
    if (child < 0)
    {
        close(lifeline[1]);
        return false;
    }
    // Also here, so that the group exists before the child has run at all.
    setpgid(child, child);
    m_nChildPid = child;
    m_nLifeline = lifeline[1];
    return true;
}

std::optional<int> CShellProcess::CollectExitCode()
{
    int status = 0;
    const pid_t answer = m_nChildPid ? waitpid(m_nChildPid, &status, WNOHANG) : -1;
    if (answer == 0)
        return std::nullopt;

    Forget();
    // No child to wait for (ECHILD), as where the host has its children reaped for it: how the program ended is not
    // known, and a run that cannot show that it succeeded fails.
    if (answer < 0)
        return kUnknownExit;
    return GetExitCode(status);
}

void CShellProcess::Terminate()
{
    if (!m_nChildPid)
        return;

    kill(-m_nChildPid, SIGTERM);
    for (const KXTimer timer; !GetHasEnded() && timer.GetElapsedMS() < kGraceMilliseconds;)
        Sleep(kPollMilliseconds);

    // Before reaping: until then the group's number cannot pass to another process.
    kill(-m_nChildPid, SIGKILL);
    while (waitpid(m_nChildPid, nullptr, 0) < 0 && errno == EINTR)
    {}
    Forget();
}

bool CShellProcess::GetHasEnded() const
{
    siginfo_t info = {};
    return waitid(P_PID, m_nChildPid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

void CShellProcess::Forget()
{
    // Only once the child has been reaped: it takes the end of the lifeline for the end of this process.
    close(m_nLifeline);
    m_nLifeline = -1;
    m_nChildPid = 0;
}
