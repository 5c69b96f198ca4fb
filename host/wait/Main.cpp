// Shows a wait message for a process whose main thread, the only one that may touch windows, is busy.

#include "core/app/CProcessInfo.h"
#include "core/app/KXApp.h"
#include "host/wait/WaitProtocol.h"
#include "platform/Application.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXStatic.h"
#include "ui/controls/dialog/KXFixedSizeOkCancelPopupWnd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Reads its texts from the socket on a timer and closes when the socket ends. ReadTexts must run
// once before DoModal, since the controls are created from the texts it stores.
class WaitWnd final : public KXFixedSizeOkCancelPopupWnd
{
public:
    explicit WaitWnd(bool cancellable) : m_bCancellable(cancellable) { m_bHideOK = true; }

    // False when the work is over.
    bool ReadTexts()
    {
        char packet[wait_protocol::kLargestPacket];
        ssize_t size = 0;
        // Reads until nothing is waiting, so only the newest packet is shown. It never blocks,
        // which keeps the window responsive.
        while ((size = recv(STDIN_FILENO, packet, sizeof(packet), MSG_DONTWAIT)) > 0)
        {
            const std::string_view texts(packet, size);
            const size_t end = texts.find('\0');
            // "Copying", a NUL and "file 3" give the text "Copying" and the detail "file 3".
            // Without a NUL, end is npos and the whole packet is the text.
            m_strText = KXString(texts.substr(0, end));
            m_strDetail = end == texts.npos ? KXString() : KXString(texts.substr(end + 1));
        }
        // EAGAIN means only that no packet is waiting. A size of 0, when the other side has
        // closed, or another error ends the wait.
        return size < 0 && errno == EAGAIN;
    }

    KXString GetWindowName() const override { return L"Orvane"; }
    bool GetShowCloseButton() const override { return m_bCancellable; }

    void OnInitializeFixedSize(CLayoutHelper& layout) override
    {
        m_wndText = AddStatic(m_strText);
        m_wndDetail = AddStaticSmall(m_strDetail);
        m_wndDetail->SetLineCount(1);
        layout.Crop(GetBorderWidth(), GetBorderWidth(), GetBorderWidth(), 0);
        // Later texts may be longer than the first.
        const int textHeight = std::max(GetIdealControlHeight(m_wndText, layout.GetWidth()), GetTextHeight(2));
        LayoutControl(m_wndText, layout.LayoutTop(textHeight, CLayoutHelper::kAll, 0));
        LayoutControl(m_wndDetail, layout.LayoutTop(GetTextHeight(), CLayoutHelper::kAll, 0));
        m_wndCancel->EnableWindow(m_bCancellable);
        SetTimer(kReadTimer, wait_protocol::kPollMs);
    }

    void OnTimer(unsigned id) override
    {
        if (id != kReadTimer)
            return KXFixedSizeOkCancelPopupWnd::OnTimer(id);
        // The one place in this class that ends the dialog; OnOK and OnCancel leave it open.
        if (!ReadTexts())
            return EndModal(kResultOK);
        m_wndText->SetWindowText(m_strText);
        m_wndDetail->SetWindowText(m_strDetail);
    }

    void OnOK() override {}

    // The window stays until the work has really stopped.
    void OnCancel() override
    {
        // The exchange lets the request go out once at most, and not at all if the work cannot be
        // cancelled. MSG_NOSIGNAL turns a closed socket into an error instead of a SIGPIPE that
        // would end the program.
        if (std::exchange(m_bCancellable, false))
            send(STDIN_FILENO, &wait_protocol::kCancel, 1, MSG_NOSIGNAL);
        m_wndCancel->EnableWindow(false);
    }

private:
    static constexpr unsigned kReadTimer = 1;

    bool m_bCancellable;
    KXString m_strText;
    KXString m_strDetail;
    KXTypedWndPtr<KXStatic> m_wndText;
    KXTypedWndPtr<KXStatic> m_wndDetail;
};

class WaitApp final : public KXDllApp
{
public:
    explicit WaitApp(bool cancellable) : m_bCancellable(cancellable) {}

    void Run() override
    {
        WaitWnd window(m_bCancellable);
        // The socket is read first, so work that is already over neither connects to the display
        // nor flashes a window.
        if (window.ReadTexts() && platform::Application::Connect() && GetDefaultFont())
            window.DoModal();
    }

private:
    const bool m_bCancellable;
};

} // namespace

int main(int argc, char** argv)
{
    // Ctrl-C is for the process that is working; this one follows it.
    std::signal(SIGINT, SIG_IGN);
    CreateProcessInfo();
    // Without the exact option the window has no close button and its cancel button is disabled.
    return WaitApp(argc > 1 && std::string_view(argv[1]) == wait_protocol::kCancellableOption).CommandLineMain();
}
