#pragma once

#include "core/app/Platform.h"

#include <atomic>

// A stopwatch that runs from its construction. One thread may reset it while another reads it.
class KXTimer
{
public:
    KXTimer() = default;
    KXTimer(const KXTimer& other) : m_nStart(other.m_nStart.load()) {}

    KXTimer& operator=(const KXTimer& other)
    {
        m_nStart = other.m_nStart.load();
        return *this;
    }

    void Reset() { m_nStart = GetNanoCountEx(); }

    double GetElapsedMS(bool reset = false) const
    {
        const int64_t now = GetNanoCountEx();
        const int64_t start = reset ? m_nStart.exchange(now) : m_nStart.load();
        return static_cast<double>(now - start) / kNanosecondsPerMillisecond;
    }

private:
    mutable std::atomic<int64_t> m_nStart = GetNanoCountEx();
};
