#include "ui/window/KXSendInput.h"

#include "core/app/KXProcess.h"
#include "core/services/IMainThreadMessageManager.h"
#include "core/services/Services.h"
#include "platform/Application.h"

namespace
{

constexpr unsigned int kKeyCodeMask = 0xFFFF;
constexpr int kModifiersShift = 32;

class KXSendInputReceiver final : public IMainThreadMessageManagerCallback
{
public:
    static void SendKeyFromEvent(unsigned int keyCode, unsigned int modifiers)
    {
        uint32_t flags = 0;
        if (modifiers & KXSendInput::kShift)
            flags |= platform::kModifierShift;
        if (modifiers & KXSendInput::kCommand)
            flags |= platform::kModifierCommand;
        if (modifiers & KXSendInput::kOption)
            flags |= platform::kModifierOption;
        platform::Application::PostKeyPress(static_cast<int>(keyCode & kKeyCodeMask), flags);
    }

    int MainThreadMessageManager_ProcessMainThreadMessage(int, int64_t parameter) override
    {
        SendKeyFromEvent(static_cast<unsigned int>(parameter), static_cast<unsigned int>(parameter >> kModifiersShift));
        return true;
    }
};

KXSendInputReceiver g_KXSendInputReceiver;

} // namespace

void KXSendInput::SendKey(unsigned int keyCode, unsigned int modifiers, NSWindow*)
{
    if (KXProcess::GetInMainThread())
        KXSendInputReceiver::SendKeyFromEvent(keyCode, modifiers);
    else
        PostToMainThread(0, static_cast<long long>(keyCode | uint64_t{modifiers} << kModifiersShift));
}

bool KXSendInput::PostToMainThread(int message, long long parameter)
{
    IMainThreadMessageManager* manager = GetMainThreadMessageManager();
    return manager && manager->Post(&g_KXSendInputReceiver, message, parameter);
}
