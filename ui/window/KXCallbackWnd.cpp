/*
 * Keeps a list of registrations on the window that fires and runs through it for an event or a
 * message. One data record describes the firing: it selects the registrations, is handed to their
 * functions in order of registration and collects count and result. The record lives on the
 * caller's stack, so it can still be read after a callback has destroyed the window.
 */
#include "ui/window/KXCallbackWnd.h"

// One of the four pointers is set, by the constructor that matched. The plain form leaves
// m_nResult as it was, so when several callbacks take a message, the last one to write the result
// decides it.
void KXCallbackWnd::KXCallbackFunction::Call(KXCallbackWnd& receiver, KXCallbackData& data) const
{
    if (m_pPlain)
        (receiver.*m_pPlain)();
    else if (m_pAnswering)
        data.m_nResult = (receiver.*m_pAnswering)() ? 1 : 0;
    else if (m_pWithData)
        (receiver.*m_pWithData)(data);
    else if (m_pMessage)
        data.m_nResult = (receiver.*m_pMessage)(data.m_wParam, data.m_lParam);
}

bool KXCallbackWnd::KXCallbackInformation::Matches(const KXCallbackData& data) const
{
    if (m_nKind != data.m_nKind || !m_wndReceiver)
        return false;
    // A message also reaches a receiver that is not initialised yet; the test below holds for
    // control events.
    if (m_nKind == ECallbackKinds::Message)
        return m_nMessage == data.m_nMessage;
    return m_nEvent == data.m_nEvent && m_wndReceiver->GetWindowInitialized(/*includeParents=*/true);
}

void KXCallbackWnd::AddCallbackControlEvent(KXCallbackWnd* receiver, int event, KXCallbackFunction function)
{
    m_aryCallbacks.push_back({ECallbackKinds::ControlEvent, 0, event, receiver, function});
}

void KXCallbackWnd::AddCallbackMessage(KXCallbackWnd* receiver, unsigned message, KXCallbackFunction function)
{
    m_aryCallbacks.push_back({ECallbackKinds::Message, message, 0, receiver, function});
}

void KXCallbackWnd::FireEvent(int event, bool flag, long long value)
{
    if (m_aryCallbacks.empty())
        return;
    KXCallbackData data{.m_pWindow = this, .m_bFlag = flag, .m_nEvent = event, .m_nValue = value};
    FireInternal(data);
}

bool KXCallbackWnd::FireCallbackMessage(unsigned message, long long wParam, long long lParam, long& result)
{
    if (m_aryCallbacks.empty())
        return false;
    KXCallbackData data{.m_pWindow = this,
                        .m_nKind = ECallbackKinds::Message,
                        .m_nMessage = message,
                        .m_wParam = wParam,
                        .m_lParam = lParam};
    FireInternal(data);
    result = data.m_nResult;
    return data.m_nCount > 0;
}

void KXCallbackWnd::FireInternal(KXCallbackData& data)
{
    // By index and by copy: a callback may add registrations, or destroy this window with all of them.
    const KXWndDeleteProbe probe(this);
    // The probe is asked first because the list dies with the window. The size is read anew each
    // time, so a callback registered during the firing is still reached by it.
    for (size_t index = 0; probe.Survived() && index < m_aryCallbacks.size(); ++index)
    {
        if (!m_aryCallbacks[index].Matches(data))
            continue;
        const KXCallbackFunction function = m_aryCallbacks[index].m_function;
        function.Call(*m_aryCallbacks[index].m_wndReceiver, data);
        ++data.m_nCount;
    }
}
