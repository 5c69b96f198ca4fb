#include "host/tools/MessageBoxHelper.h"

#include "core/app/KXProcess.h"
#include "host/tools/WaitMessage.h"
#include "platform/Application.h"
#include "ui/controls/KXStatic.h"
#include "ui/controls/dialog/KXFixedSizeOkCancelPopupWnd.h"

#include <cstdio>

namespace
{

class MessageBoxWnd final : public KXFixedSizeOkCancelPopupWnd
{
public:
    explicit MessageBoxWnd(const KXMessageBoxDescriptor& descriptor) : m_Descriptor(descriptor) {}

    KXString GetWindowName() const override { return m_Descriptor.m_strCaption; }
    bool GetShowCancelButton() const override { return false; }

    void OnInitializeFixedSize(CLayoutHelper& layout) override
    {
        layout.Crop(GetBorderWidth(), GetBorderWidth(), GetBorderWidth(), 0);
        LayoutControlTop(AddStatic(m_Descriptor.m_strText), layout);
    }

private:
    const KXMessageBoxDescriptor& m_Descriptor;
};

} // namespace

int MessageBoxHelper::ShowMessageBox(KXMessageBoxDescriptor* descriptor, bool)
{
    const bool canShow = KXProcess::GetInMainThread() && platform::Application::Connect() && GetDefaultFont();
    if (!canShow || MessageBoxWnd(*descriptor).DoModal() == KXPopupWnd::kResultNone)
        std::fputs(KXStringUTF8(KXFormatString(L"%s: %s\n", descriptor->m_strCaption, descriptor->m_strText)), stderr);
    return KXPopupWnd::kResultOK;
}

IKXWaitMessage* MessageBoxHelper::CreateWaitMessage(const wchar_t* text, int delayMS, NSWindow*, bool cancellable,
                                                    IKXWaitMessageCallback* callback)
{
    return new WaitMessage(text, delayMS, cancellable ? callback : nullptr);
}

void MessageBoxHelper::PrepareMessageBox(KXMessageBoxDescriptor* descriptor, int, bool, bool)
{
    if (descriptor->m_strCaption.IsEmpty())
        descriptor->m_strCaption.Set(L"Orvane");
}
