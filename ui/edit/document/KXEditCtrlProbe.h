#pragma once

#include "ui/edit/document/KXEditCtrlData.h"
#include "ui/window/KXControlWnd.h"

// A delete probe for the editing engine, which also works before its window has been created.
class KXEditCtrlProbe
{
public:
    explicit KXEditCtrlProbe(KXEditCtrlData* data) : m_Probe(data->GetWnd()), m_bWasWindow(m_Probe.Survived()) {}

    bool GetDeleted() const { return m_Probe.GetDeleted(); }
    // Deleted, or no longer the window that it was.
    bool GetGone() const { return GetDeleted() || (m_bWasWindow && !m_Probe.Survived()); }

private:
    KXWndDeleteProbe m_Probe;
    bool m_bWasWindow;
};
