#include "host/tools/MessageBoxHelper.h"

#include "core/threads/KXThread.h"

#include <algorithm>
#include <cstdio>

namespace
{

constexpr int kAnswerOK = 1;

void PrintLine(const KXString& text)
{
    std::fputs(KXStringUTF8(text + L'\n'), stderr);
}

// Prints its latest text once, when the delay has passed. The thread that made it may be busy until then.
class PrintedWaitMessage final : public IKXWaitMessage, private KXThread
{
public:
    PrintedWaitMessage(const wchar_t* text, int delayMS) : m_strText(text), m_nDelayMS(std::max(delayMS, 0))
    {
        Start();
    }

    ~PrintedWaitMessage() override { Stop(); }

    void Update(const wchar_t* text, const wchar_t*, double) override
    {
        const KXSingleLock lock(&m_TextLock);
        m_strText = text;
    }

private:
    bool Thread() override
    {
        WaitCheckingCancel(m_nDelayMS);
        const KXSingleLock lock(&m_TextLock);
        if (!GetCancel())
            PrintLine(m_strText);
        return true;
    }

    KXLock m_TextLock;
    KXString m_strText;
    const int m_nDelayMS;
};

} // namespace

int MessageBoxHelper::ShowMessageBox(KXMessageBoxDescriptor* descriptor, bool)
{
    PrintLine(KXFormatString(L"%s: %s", descriptor->m_strCaption, descriptor->m_strText));
    return kAnswerOK;
}

IKXWaitMessage* MessageBoxHelper::CreateWaitMessage(const wchar_t* text, int delayMS, NSWindow*, bool,
                                                    IKXWaitMessageCallback*)
{
    return new PrintedWaitMessage(text, delayMS);
}

void MessageBoxHelper::PrepareMessageBox(KXMessageBoxDescriptor* descriptor, int, bool, bool)
{
    if (descriptor->m_strCaption.IsEmpty())
        descriptor->m_strCaption.Set(L"Orvane");
}
