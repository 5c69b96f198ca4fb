/*
 * Shows a delayed wait message by running a dialog program from a thread and talking to it over a
 * socket pair. Thread sits out the delay, RunDialog starts the program, ServeDialog sends changed
 * texts and listens for a cancel, and Dismiss ends the process. Update may run on another thread
 * meanwhile, so m_TextLock guards the texts and m_bTextsSent.
 */
#include "host/tools/WaitMessage.h"

#include "core/app/CProcessInfo.h"
#include "host/tools/Descriptor.h"
#include "host/wait/WaitProtocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

namespace
{

constexpr int kExitPatienceMs = 5000;
constexpr pid_t kNoProcess = 0;

std::string FindProgram()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display
               ? GetProcessInfo()->GetSharedLibraryPath().ToFileSystemName() + wait_protocol::kProgramName
               : "";
}

pid_t Spawn(const std::string& program, bool cancellable, int input)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    // The copy made by dup2 survives the exec as standard input; descriptors from 3 up are closed.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    const char* arguments[] = {program.c_str(), cancellable ? wait_protocol::kCancellableOption : nullptr, nullptr};
    pid_t child = kNoProcess;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : kNoProcess;
}

// A display that hangs must not hold up the work.
void Dismiss(pid_t child, int socket)
{
    shutdown(socket, SHUT_WR);
    // No events are asked for, yet poll reports the hang-up when the program's end closes. After 5
    // seconds without one the program is killed, and waitpid reaps it either way.
    pollfd hangUp{socket, 0, 0};
    if (TEMP_FAILURE_RETRY(poll(&hangUp, 1, kExitPatienceMs)) <= 0)
        kill(child, SIGKILL);
    TEMP_FAILURE_RETRY(waitpid(child, nullptr, 0));
}

} // namespace

WaitMessage::WaitMessage(const wchar_t* text, int delayMS, IKXWaitMessageCallback* callback)
    : m_nDelayMS(std::max(delayMS, 0)), m_pCallback(callback), m_strProgram(FindProgram()), m_strText(text)
{
    Start();
}

void WaitMessage::Update(const wchar_t* text, const wchar_t* detail, double percent)
{
    const KXSingleLock lock(&m_TextLock);
    m_strText = text;
    m_strDetail = detail;
    // 42.7 is shown as 42%, 150 as 100%; a negative percent leaves the detail alone.
    if (percent >= 0)
        m_strDetail = KXFormatString(L"%d%%   %s", static_cast<int>(std::min(percent, 100.0)), m_strDetail);
    m_bTextsSent = false;
}

bool WaitMessage::Thread()
{
    WaitCheckingCancel(m_nDelayMS);
    if (!GetCancel() && !m_strProgram.empty())
        RunDialog();

    const KXSingleLock lock(&m_TextLock);
    if (!GetCancel())
        std::fputs(KXStringUTF8(m_strText + L'\n'), stderr);
    return true;
}

void WaitMessage::RunDialog()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const Descriptor socket(ends[0]);
    // The dialog takes its size from the first text.
    SendTexts(socket.Get());
    // The temporary closes our copy of the child's end after the spawn. While it was open, recv
    // could not report that the dialog has gone.
    const pid_t child = Spawn(m_strProgram, m_pCallback != nullptr, Descriptor(ends[1]).Get());
    if (child == kNoProcess)
        return;
    ServeDialog(socket.Get());
    Dismiss(child, socket.Get());
}

void WaitMessage::ServeDialog(int socket)
{
    for (; !GetCancel(); WaitCheckingCancel(wait_protocol::kPollMs))
    {
        SendTexts(socket);
        char reply = 0;
        const ssize_t size = recv(socket, &reply, 1, MSG_DONTWAIT);
        // 0 means that the program closed its end, EAGAIN only that nothing has arrived.
        if (size == 0 || (size < 0 && errno != EAGAIN))
            return;
        if (reply == wait_protocol::kCancel && m_pCallback)
            m_pCallback->KXWaitMessage_Cancel();
    }
}

void WaitMessage::SendTexts(int socket)
{
    const KXSingleLock lock(&m_TextLock);
    if (m_bTextsSent)
        return;
    const std::string packet = m_strText.ToUTF8() + '\0' + m_strDetail.ToUTF8();
    const size_t size = std::min<size_t>(packet.size(), wait_protocol::kLargestPacket);
    // A failed send leaves the flag false, so the next round of ServeDialog tries again.
    m_bTextsSent = send(socket, packet.data(), size, MSG_DONTWAIT | MSG_NOSIGNAL) > 0;
}
