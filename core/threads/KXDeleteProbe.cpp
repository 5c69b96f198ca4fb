/*
 * Lets code on the stack learn that a call destroyed its host. A probe registers itself with the
 * host, whose destructor marks the probes still listed.
 */
#include "core/threads/KXDeleteProbe.h"

#include "core/threads/KXLock.h"

#include <algorithm>

KXDeleteProbeHost::~KXDeleteProbeHost()
{
    // A probe may change the list when it is told.
    for (size_t index = 0; index < m_aryProbes.size(); ++index)
        m_aryProbes[index]->DeleteProbe_SetDeleted(this);
}

void KXDeleteProbeHost::AddDeleteProbe(IKXDeleteProbe* probe)
{
    const KXSingleLock lock(&KXGlobals::s_Lock);
    m_aryProbes.push_back(probe);
}

void KXDeleteProbeHost::RemoveDeleteProbe(IKXDeleteProbe* probe)
{
    const KXSingleLock lock(&KXGlobals::s_Lock);
    const auto found = std::find(m_aryProbes.begin(), m_aryProbes.end(), probe);
    if (found != m_aryProbes.end())
        m_aryProbes.erase(found);
}

KXDeleteProbe::KXDeleteProbe(KXDeleteProbeHost* host) : m_pHost(host)
{
    if (m_pHost)
        m_pHost->AddDeleteProbe(this);
}

KXDeleteProbe::~KXDeleteProbe()
{
    // The list went with a deleted host, so the probe must not call it then.
    if (m_pHost && !m_bDeleted)
        m_pHost->RemoveDeleteProbe(this);
}
