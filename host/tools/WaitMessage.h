#pragma once

#include "core/services/IKXMessageBoxHelper.h"
#include "core/threads/KXThread.h"

// Appears once the delay has passed. The thread that made it need not pump: the dialog belongs to a program of its own,
// and the callback is called on a thread of this object. Without a display the text is printed once instead.
class WaitMessage final : public IKXWaitMessage, private KXThread
{
public:
    // Without a callback it cannot be cancelled.
    WaitMessage(const wchar_t* text, int delayMS, IKXWaitMessageCallback* callback);
    ~WaitMessage() override { Stop(); }

    void Update(const wchar_t* text, const wchar_t* detail, double percent) override;

private:
    bool Thread() override;
    // Both return when the message is taken down, or when the dialog has failed.
    void RunDialog();
    void ServeDialog(int socket);
    void SendTexts(int socket);

    const int m_nDelayMS;
    IKXWaitMessageCallback* const m_pCallback;
    // Empty without a display.
    const std::string m_strProgram;

    KXLock m_TextLock;
    KXString m_strText;
    KXString m_strDetail;
    bool m_bTextsSent = false;
};
