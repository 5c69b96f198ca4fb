#include "host/app/Interruption.h"

#include "host/app/Failure.h"
#include "platform/RunLoop.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace
{

std::atomic<bool> g_bInterrupted = false;

void Catch(int signal, void (*handler)(int))
{
    // A signal that the parent had us ignore, as nohup does, stays ignored.
    struct sigaction action = {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler == SIG_IGN)
        return;
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// Every signal whose default would end the program and that may be caught.
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

} // namespace

void EndOnInterruption()
{
    for (const int signal : kInterruptions)
    {
        Catch(signal, [](int) {
            constexpr char kWords[] = "orvane: interrupted\n";
            [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kWords, sizeof(kWords) - 1);
            _exit(kExitFailure);
        });
    }
}

void CatchInterruptions()
{
    // So that a run that a signal stops leaves nothing. The run loop's quitting tells an encoder in the middle of a
    // long step, which has no other way to hear of it. Asked once here, so that the handler finds the loop made.
    platform::RunLoop::IsQuitting();
    for (const int signal : kInterruptions)
    {
        Catch(signal, [](int) {
            g_bInterrupted = true;
            platform::RunLoop::SetQuitting(true);
        });
    }

    // Caught rather than ignored, which the programs we start would inherit.
    for (const int signal : {SIGXFSZ, SIGPIPE})
        Catch(signal, [](int) {});
}

void ThrowIfInterrupted()
{
    if (g_bInterrupted)
        throw Failure("interrupted");
}
