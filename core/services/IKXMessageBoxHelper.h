#pragma once

#include "core/services/NativeWindow.h"
#include "core/services/Positions.h"
#include "core/text/KXString.h"

// A request for a message box. The host reads it by offset; what is called reserved has a meaning only there.
struct KXMessageBoxDescriptor
{
    KXMessageBoxDescriptor();

    // A null text becomes empty.
    void SetNoShowAgain(const wchar_t* key, const wchar_t* second, bool flag, const wchar_t* third);

    KXXString m_strText;
    KXXString m_strCaption;
    bool m_bFlag = true;
    KXXString m_strNoShowAgainKey;
    KXXString m_strNoShowAgainSecond;
    KXXString m_strNoShowAgainThird;
    bool m_bNoShowAgainFlag = false;

    bool m_bReserved49 = false;
    int m_nReserved52 = 0;
    KXXString m_aryReserved56[258];
    bool m_bReserved2120 = false;
    KXXString m_strReserved2128;
    bool m_bReserved2136 = true;
    bool m_bReserved2137 = false;
    int m_nReserved2140 = -1;
    KXXString m_aryReserved2144[3];
};

class IKXWaitMessageCallback
{
public:
    // The user asked to cancel. May come on any thread, but not after the message was deleted.
    virtual bool KXWaitMessage_Cancel() = 0;

protected:
    ~IKXWaitMessageCallback() = default;
};

// Deleting it takes the message down.
class IKXWaitMessage
{
public:
    virtual ~IKXWaitMessage() = default;

    // A negative percentage is an unknown one.
    virtual void Update(const wchar_t* text, const wchar_t* detail, double percent) = 0;
};

class IKXMessageBoxHelper
{
public:
    virtual ~IKXMessageBoxHelper() = default;

    // Returns when the box is closed.
    virtual int ShowMessageBox(KXMessageBoxDescriptor* descriptor, bool modal) = 0;

    // A message that appears once the work has taken `delayMS`. The caller owns it; it may be null.
    virtual IKXWaitMessage* CreateWaitMessage(const wchar_t* text, int delayMS, NSWindow* owner = nullptr,
                                              bool cancellable = false, IKXWaitMessageCallback* callback = nullptr) = 0;

    // Modal choosers, which give an empty text when cancelled. A filter reads "Programs|*.exe;*.bat|All Files|*.*|".
    virtual KXXString SelectFolder(NSWindow* owner, const wchar_t* title, const wchar_t* startFolder,
                                   bool allowNewFolder) = 0;
    virtual KXXString SelectFile(NSWindow* owner, const wchar_t* startFolder, const wchar_t* title, int flags,
                                 const wchar_t* filter) = 0;
    virtual KXXString SelectFileName(NSWindow* owner, const wchar_t* fileName, const wchar_t* title,
                                     const wchar_t* filter) = 0;
    KX_UNUSED_POSITIONS(7, 8, 9, 10, 11, 12, 13);

    // Completes a request before it is shown.
    virtual void PrepareMessageBox(KXMessageBoxDescriptor* descriptor, int, bool, bool) = 0;

    // A wait message that can be cancelled when there is a callback.
    IKXWaitMessage* ShowWaitMessage(const wchar_t* text, int delayMS, IKXWaitMessageCallback* callback = nullptr)
    {
        return CreateWaitMessage(text, delayMS, nullptr, callback != nullptr, callback);
    }
};
