#include "host/app/Interruption.h"

#include "host/app/Failure.h"
#include "platform/RunLoop.h"

#include <array>
#include <atomic>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace
{

std::atomic<bool> g_bInterrupted = false;

using Handler = void (*)(int, siginfo_t*, void*);

// The signals that this program took over from their default action.
std::array<bool, NSIG> g_aryTaken = {};

// A signal that the parent had us ignore, as nohup does, stays ignored, and one that a sanitizer or a profiler took
// before the program started stays theirs.
void Take(int signal, Handler handler)
{
    struct sigaction action = {};
    if (sigaction(signal, nullptr, &action) != 0 || (!g_aryTaken[signal] && action.sa_handler != SIG_DFL))
        return;
    action = {};
    sigfillset(&action.sa_mask);
    action.sa_sigaction = handler;
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    g_aryTaken[signal] = sigaction(signal, &action, nullptr) == 0;
}

// Every signal whose default ends the program, that may be caught and that tells of nothing in this process: those
// from other programs, from limits and timers, and the real-time ones.
std::vector<int> GetInterruptions()
{
    std::vector<int> signals = {SIGINT,  SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                                SIGPROF, SIGVTALRM, SIGIO,  SIGPWR,  SIGXCPU, SIGSTKFLT};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

// The signals of a fault in this process: a bad access, a bad instruction, a trap, a forbidden call or its own abort.
// Such a one ends it with its default action, since the process can no longer be trusted to clean up and a return
// would only meet the fault again; sent by another program, it is an interruption like the others.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

bool GetIsFromOutside(const siginfo_t* info)
{
    return (info->si_code == SI_USER || info->si_code == SI_QUEUE) && info->si_pid != getpid();
}

// The fault happens again on the return from the handler, or the signal is raised again, now with its default.
void EndWithDefault(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void EndAtOnce(int, siginfo_t*, void*)
{
    constexpr char kWords[] = "orvane: interrupted\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kWords, sizeof(kWords) - 1);
    _exit(kExitFailure);
}

void EndRun(int, siginfo_t*, void*)
{
    g_bInterrupted = true;
    platform::RunLoop::SetQuitting(true);
}

template <Handler Interrupt>
void OnFault(int signal, siginfo_t* info, void* context)
{
    if (GetIsFromOutside(info))
        Interrupt(signal, info, context);
    else
        EndWithDefault(signal);
}

void TakeAll(Handler interrupt, Handler fault)
{
    for (const int signal : GetInterruptions())
        Take(signal, interrupt);
    for (const int signal : kFaults)
        Take(signal, fault);
}

} // namespace

void EndOnInterruption()
{
    TakeAll(EndAtOnce, OnFault<EndAtOnce>);
}

void CatchInterruptions()
{
    // So that a run that a signal stops leaves nothing. The run loop's quitting tells an encoder in the middle of a
    // long step, which has no other way to hear of it. Asked once here, so that the handler finds the loop made.
    platform::RunLoop::IsQuitting();
    TakeAll(EndRun, OnFault<EndRun>);

    // Caught rather than ignored, which the programs we start would inherit. The program's own write to a closed pipe
    // or past the file size limit fails with its error, which the run reports; sent by another program, such a signal
    // is an interruption.
    for (const int signal : {SIGXFSZ, SIGPIPE})
        Take(signal, [](int signal, siginfo_t* info, void* context) {
            if (GetIsFromOutside(info))
                EndRun(signal, info, context);
        });
}

void ThrowIfInterrupted()
{
    if (g_bInterrupted)
        throw Failure("interrupted");
}
