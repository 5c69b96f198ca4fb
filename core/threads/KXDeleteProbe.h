#pragma once

#include <vector>

class KXDeleteProbeHost;

class IKXDeleteProbe
{
public:
    virtual void DeleteProbe_SetDeleted(KXDeleteProbeHost* host) = 0;

protected:
    ~IKXDeleteProbe() = default;
};

// The base of an object that a call may destroy. It is destroyed only while no other thread adds or removes a probe.
class KXDeleteProbeHost
{
public:
    KXDeleteProbeHost() = default;
    ~KXDeleteProbeHost();
    KXDeleteProbeHost(const KXDeleteProbeHost&) = delete;
    KXDeleteProbeHost& operator=(const KXDeleteProbeHost&) = delete;

    void AddDeleteProbe(IKXDeleteProbe* probe);
    void RemoveDeleteProbe(IKXDeleteProbe* probe);

private:
    std::vector<IKXDeleteProbe*> m_aryProbes;
};

// Put on the stack before a call, it tells afterwards whether the host is gone.
class KXDeleteProbe final : public IKXDeleteProbe
{
public:
    explicit KXDeleteProbe(KXDeleteProbeHost* host);
    ~KXDeleteProbe();
    KXDeleteProbe(const KXDeleteProbe&) = delete;
    KXDeleteProbe& operator=(const KXDeleteProbe&) = delete;

    bool GetDeleted() const { return m_bDeleted; }
    void DeleteProbe_SetDeleted(KXDeleteProbeHost*) override { m_bDeleted = true; }

private:
    KXDeleteProbeHost* m_pHost;
    bool m_bDeleted = false;
};
