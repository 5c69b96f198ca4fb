#pragma once

#include "core/app/KXApp.h"
#include "core/services/IKXMessageBoxHelper.h"

// Shows dialogs. Without a display it speaks through standard error, where nothing can be cancelled or chosen.
class MessageBoxHelper : public IKXMessageBoxHelper
{
public:
    int ShowMessageBox(KXMessageBoxDescriptor* descriptor, bool modal) override;
    IKXWaitMessage* CreateWaitMessage(const wchar_t* text, int delayMS, NSWindow* owner, bool cancellable,
                                      IKXWaitMessageCallback* callback) override;
    KXXString SelectFolder(NSWindow* owner, const wchar_t* title, const wchar_t* startFolder,
                           bool allowNewFolder) override;
    KXXString SelectFile(NSWindow* owner, const wchar_t* startFolder, const wchar_t* title, int flags,
                         const wchar_t* filter) override;
    KXXString SelectFileName(NSWindow* owner, const wchar_t* fileName, const wchar_t* title,
                             const wchar_t* filter) override;

    // Gives a box without a caption the product's name.
    void PrepareMessageBox(KXMessageBoxDescriptor* descriptor, int, bool, bool) override;

private:
    // Modal loops run only in a module that has one.
    KXApp m_App;
};
