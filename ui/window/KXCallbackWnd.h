#pragma once

#include "ui/window/ControlEvents.h"
#include "ui/window/KXCompositeWnd.h"

// Lets a window report numbered events to member functions of other windows:
//
//     button->AddCallbackControlEvent(this, EVENT_CLICK, &CMyDialog::OnBrowse);
//
// A callback may destroy either window.
class KXCallbackWnd : public KXCompositeWnd
{
public:
    KX_WINDOW_CLASS(KXCallbackWnd, KXCompositeWnd)

    enum class ECallbackKinds
    {
        ControlEvent,
        Message,
    };

    // One firing, shared by all its callbacks.
    struct KXCallbackData
    {
        KXCallbackWnd* m_pWindow = nullptr;
        ECallbackKinds m_nKind = ECallbackKinds::ControlEvent;
        bool m_bFlag = false;
        int m_nEvent = 0;
        long long m_nValue = 0;
        unsigned m_nMessage = 0;
        long long m_wParam = 0;
        long long m_lParam = 0;
        int m_nCount = 0;
        long m_nResult = 0;
    };

    // A member function of the receiver, in one of four forms. One that answers true or false answers a message with 1
    // or 0; a control event takes no answer.
    class KXCallbackFunction
    {
    public:
        template <class T>
        KXCallbackFunction(void (T::*function)()) : m_pPlain(static_cast<Plain>(function))
        {}
        template <class T>
        KXCallbackFunction(bool (T::*function)()) : m_pAnswering(static_cast<Answering>(function))
        {}
        template <class T>
        KXCallbackFunction(void (T::*function)(KXCallbackData&)) : m_pWithData(static_cast<WithData>(function))
        {}
        template <class T>
        KXCallbackFunction(long (T::*function)(long long, long long)) : m_pMessage(static_cast<Message>(function))
        {}

        void Call(KXCallbackWnd& receiver, KXCallbackData& data) const;

    private:
        using Plain = void (KXCallbackWnd::*)();
        using Answering = bool (KXCallbackWnd::*)();
        using WithData = void (KXCallbackWnd::*)(KXCallbackData&);
        using Message = long (KXCallbackWnd::*)(long long, long long);

        Plain m_pPlain = nullptr;
        Answering m_pAnswering = nullptr;
        WithData m_pWithData = nullptr;
        Message m_pMessage = nullptr;
    };

    // Called on the window that fires. Events reach a receiver only while it and its parents are initialised.
    void AddCallbackControlEvent(KXCallbackWnd* receiver, int event, KXCallbackFunction function);
    void AddCallbackMessage(KXCallbackWnd* receiver, unsigned message, KXCallbackFunction function);

    virtual void FireEvent(int event, bool flag = false, long long value = 0);
    // True when a callback was called.
    virtual bool FireCallbackMessage(unsigned message, long long wParam, long long lParam, long& result);
    virtual void FireInternal(KXCallbackData& data);

private:
    struct KXCallbackInformation
    {
        ECallbackKinds m_nKind;
        unsigned m_nMessage;
        int m_nEvent;
        KXTypedWndPtr<KXCallbackWnd> m_wndReceiver;
        KXCallbackFunction m_function;

        bool Matches(const KXCallbackData& data) const;
    };

    std::vector<KXCallbackInformation> m_aryCallbacks;
};
