#include "encoders/CShellProcess.h"

#include "core/text/KXString.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr int kSignalExitBase = 128;
constexpr int kUnknownExit = 255;
constexpr int kGraceMilliseconds = 1000;
// How long those that were forced to end may take for it.
constexpr int kForceMilliseconds = 2000;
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

// Calls `use` with the id of each child of this process. False where the system keeps no list of them.
template <typename Use>
bool ForEachChild(Use use)
{
    const int list = open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
    if (list < 0)
        return false;
    char buffer[4096];
    pid_t child = 0;
    for (ssize_t length; (length = read(list, buffer, sizeof buffer)) > 0 || (length < 0 && errno == EINTR);)
    {
        for (ssize_t i = 0; i < length; ++i)
        {
            if (buffer[i] >= '0' && buffer[i] <= '9')
                child = child * 10 + (buffer[i] - '0');
            else if (child != 0)
                use(std::exchange(child, 0));
        }
    }
    close(list);
    return true;
}

// The command has ended, and is still a zombie that holds its number for its group.
bool GetHasEnded(pid_t command)
{
    siginfo_t info = {};
    return waitid(P_PID, command, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == command;
}

// Reaps the children other than the command that have ended, and says whether any other is left.
bool ReapOthers(pid_t command)
{
    bool left = false;
    const bool listed = ForEachChild([&](pid_t child) {
        if (child != command && waitpid(child, nullptr, WNOHANG) == 0)
            left = true;
    });
    return listed && left;
}

void SignalChildren(int signal)
{
    ForEachChild([signal](pid_t child) { kill(child, signal); });
}

// Asks the command's group to end, and each child outside it, once: also one that came to this process only when its
// parent ended, which the first requests could not reach. A stopped one hears the request only once it goes on. One
// asked twice might take the second request for an order to give up its own ending.
class EndRequests
{
public:
    explicit EndRequests(pid_t command) : m_nCommand(command)
    {
        for (const int signal : {SIGTERM, SIGCONT})
            kill(-command, signal);
    }

    void AskNew()
    {
        ForEachChild([this](pid_t child) {
            if (std::find(m_aryAsked, m_aryAsked + m_nAsked, child) != m_aryAsked + m_nAsked ||
                m_nAsked == std::size(m_aryAsked))
                return;
            m_aryAsked[m_nAsked++] = child;
            if (getpgid(child) == m_nCommand)
                return;
            kill(child, SIGTERM);
            kill(child, SIGCONT);
        });
    }

private:
    pid_t m_nCommand;
    // Beyond this many, the rest are only made to end.
    pid_t m_aryAsked[1024] = {};
    size_t m_nAsked = 0;
};

// Ends everything that runs below this process: the command's group, and whatever left it and so came to this process
// when its parent ended. The command's number stays taken until the end, so that no other group can have it when the
// group is signalled. Each is asked to end first, and has a moment for it. Gives the command's exit code, or
// kUnknownExit where something is left that cannot be ended, such as a process that has become another user's: this
// process then ends without it, since it might never end.
int EndAll(int childEnded, pid_t command)
{
    pollfd child = {childEnded, POLLIN, 0};
    const auto waitForChild = [&](long milliseconds) {
        signalfd_siginfo info;
        if (poll(&child, 1, static_cast<int>(milliseconds)) > 0)
            read(childEnded, &info, sizeof info);
    };
    EndRequests requests(command);
    requests.AskNew();
    for (const long deadline = GetMilliseconds() + kGraceMilliseconds;
         (ReapOthers(command) || !GetHasEnded(command)) && GetMilliseconds() < deadline;)
    {
        waitForChild(std::max(deadline - GetMilliseconds(), 0L));
        requests.AskNew();
    }
    // One that this process has not reaped yet keeps its number, so that the signal reaches no other. A process that
    // is ended here may leave children of its own, which then come to this process.
    kill(-command, SIGKILL);
    for (const long deadline = GetMilliseconds() + kForceMilliseconds; ReapOthers(command) || !GetHasEnded(command);
         waitForChild(kPollMilliseconds))
    {
        if (GetMilliseconds() >= deadline)
            return kUnknownExit;
        SignalChildren(SIGKILL);
    }
    int status = 0;
    while (waitpid(command, &status, 0) < 0 && errno == EINTR)
    {}
    return GetExitCode(status);
}

// Stands between this process and the command for as long as either lives, and below it whatever the command starts,
// even in a session of its own, so that all of it can be ended. It ends with the command's exit code, once nothing of
// the command's is left; when this process ends first, even by SIGKILL, it ends the command. `lifeline` is the reading
// end of a pipe that only this process writes to, so it reads its end once the process is gone.
[[noreturn]] void Supervise(int lifeline, int writingEnd, char* const* arguments)
{
    close(writingEnd);
    setpgid(0, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Signals are for the command, which has a group of its own. This process reaps its children itself, also when
    // this process has its own children reaped for it.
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
    {
        setpgid(0, 0);
        RunCommand(arguments);
    }
    if (command < 0)
        _exit(kUnknownExit);
    // Also here, so that the group exists before the command has run at all.
    setpgid(command, command);

    pollfd watched[] = {{kLifeline, POLLIN, 0}, {childEnded, POLLIN, 0}};
    for (;;)
    {
        if (poll(watched, std::size(watched), -1) < 0)
            continue;
        if (watched[0].revents != 0)
        {
            EndAll(childEnded, command);
            _exit(kUnknownExit);
        }
        signalfd_siginfo info;
        if (watched[1].revents == 0 || read(childEnded, &info, sizeof info) <= 0)
            continue;
        // Those that left the command's group and ended are reaped as they end; the command only once the rest of
        // what it started has gone.
        for (siginfo_t ended = {};
             waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0 && ended.si_pid != command;
             ended = {})
            waitpid(ended.si_pid, nullptr, WNOHANG);
        if (GetHasEnded(command))
            _exit(EndAll(childEnded, command));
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

    // The end of the lifeline has the child end the command and all it left, asking first, and then itself.
    close(m_nLifeline);
    m_nLifeline = -1;
    while (waitpid(m_nChildPid, nullptr, 0) < 0 && errno == EINTR)
    {}
    m_nChildPid = 0;
}

void CShellProcess::Forget()
{
    // Only once the child has been reaped: it takes the end of the lifeline for the end of this process.
    close(m_nLifeline);
    m_nLifeline = -1;
    m_nChildPid = 0;
}
