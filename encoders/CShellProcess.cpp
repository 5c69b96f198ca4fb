#include "encoders/CShellProcess.h"

#include "core/app/KXTimer.h"
#include "core/text/KXString.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kSignalExitBase = 128;
constexpr int kUnknownExit = 255;
constexpr int kGraceMilliseconds = 1000;
constexpr int kPollMilliseconds = 2;

} // namespace

bool CShellProcess::Start(const KXString& command)
{
    Terminate();

    // The host may ignore or block signals; the command must not inherit that.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Outside the terminal's foreground group, a program that asked a question there would be stopped for good.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    std::string shell = "sh", option = "-c", text = command.ToUTF8();
    char* const arguments[] = {shell.data(), option.data(), text.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, "/bin/sh", &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    m_nChildPid = error ? 0 : child;
    return !error;
}

std::optional<int> CShellProcess::CollectExitCode()
{
    int status = 0;
    const pid_t answer = m_nChildPid ? waitpid(m_nChildPid, &status, WNOHANG) : -1;
    if (answer == 0)
        return std::nullopt;

    m_nChildPid = 0;
    if (answer < 0)
        return kUnknownExit;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalExitBase + WTERMSIG(status);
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
    m_nChildPid = 0;
}

bool CShellProcess::GetHasEnded() const
{
    siginfo_t info = {};
    return waitid(P_PID, m_nChildPid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}
