/*
 * Shows message boxes, path choosers and wait messages for the other modules. Boxes and choosers
 * first check that dialogs can run here; if not, a box's text goes to standard error and a chooser
 * gives an empty path. The three Select methods share one helper and differ in the mode they pass.
 */
#include "host/tools/MessageBoxHelper.h"

#include "core/app/KXProcess.h"
#include "host/tools/FileChooserWnd.h"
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
    // ShowMessageBox answers OK however the box ends, so a second button would offer a choice that
    // is lost.
    bool GetShowCancelButton() const override { return false; }

    void OnInitializeFixedSize(CLayoutHelper& layout) override
    {
        layout.Crop(GetBorderWidth(), GetBorderWidth(), GetBorderWidth(), 0);
        LayoutControlTop(AddStatic(m_Descriptor.m_strText), layout);
    }

private:
    // A reference, so the descriptor must outlive the window. ShowMessageBox keeps to this, as its
    // window is gone before it returns.
    const KXMessageBoxDescriptor& m_Descriptor;
};

bool CanShowDialogs()
{
    // The order matters: another thread is turned away before it touches the display, and the font
    // is asked for only once there is a connection.
    return KXProcess::GetInMainThread() && platform::Application::Connect() && GetDefaultFont();
}

KXXString Choose(NSWindow* owner, FileChooserWnd::EModes mode, const wchar_t* title, const wchar_t* start,
                 const wchar_t* filter)
{
    return KXXString(CanShowDialogs() ? FileChooserWnd(mode, title, start, filter).Choose(owner) : KXString());
}

} // namespace

int MessageBoxHelper::ShowMessageBox(KXMessageBoxDescriptor* descriptor, bool)
{
    // A box that ends without a result is treated like one that could not be shown, so its text
    // still reaches the user.
    if (!CanShowDialogs() || MessageBoxWnd(*descriptor).DoModal() == KXPopupWnd::kResultNone)
        std::fputs(KXStringUTF8(KXFormatString(L"%s: %s\n", descriptor->m_strCaption, descriptor->m_strText)), stderr);
    return KXPopupWnd::kResultOK;
}

IKXWaitMessage* MessageBoxHelper::CreateWaitMessage(const wchar_t* text, int delayMS, NSWindow*, bool cancellable,
                                                    IKXWaitMessageCallback* callback)
{
    // A message that cannot be cancelled gets no callback. The owner window is not used.
    return new WaitMessage(text, delayMS, cancellable ? callback : nullptr);
}

KXXString MessageBoxHelper::SelectFolder(NSWindow* owner, const wchar_t* title, const wchar_t* startFolder,
                                         bool allowNewFolder)
{
    using enum FileChooserWnd::EModes;
    return Choose(owner, allowNewFolder ? AnyFolder : ExistingFolder, title, startFolder, nullptr);
}

KXXString MessageBoxHelper::SelectFile(NSWindow* owner, const wchar_t* startFolder, const wchar_t* title, int,
                                       const wchar_t* filter)
{
    // The folder comes before the title in this method's parameters, but after it in Choose.
    return Choose(owner, FileChooserWnd::EModes::ExistingFile, title, startFolder, filter);
}

KXXString MessageBoxHelper::SelectFileName(NSWindow* owner, const wchar_t* fileName, const wchar_t* title,
                                           const wchar_t* filter)
{
    return Choose(owner, FileChooserWnd::EModes::AnyFile, title, fileName, filter);
}

void MessageBoxHelper::PrepareMessageBox(KXMessageBoxDescriptor* descriptor, int, bool, bool)
{
    // ShowMessageBox does not do this itself, so a box needs this call first to get the default
    // caption.
    if (descriptor->m_strCaption.IsEmpty())
        descriptor->m_strCaption.Set(L"Orvane");
}
