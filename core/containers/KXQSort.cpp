#include "core/containers/KXQSort.h"

#include "core/threads/KXThread.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace
{

constexpr ptrdiff_t kMaxShellSorted = 16;

struct Range
{
    ptrdiff_t first;
    ptrdiff_t last;

    ptrdiff_t GetSize() const { return last - first + 1; }
};

} // namespace

// One sort: the ranges that are still to be sorted, and the helper that may take some of them.
class KXQSortBase::CPartitions final : private KXThread
{
public:
    CPartitions(KXQSortBase& items, bool useHelperThread) : m_Items(items), m_bStartHelper(useHelperThread) {}

    ~CPartitions() override
    {
        // After a comparison has thrown, the helper would wait for the caller's range for ever.
        {
            const std::lock_guard lock(m_Mutex);
            m_bAbandoned = true;
        }
        m_Changed.notify_all();
        Stop();
    }

    void Sort(Range all)
    {
        m_aryPending.push_back(all);
        Work();
    }

private:
    bool Thread() override
    {
        Work();
        return true;
    }

    void Work()
    {
        while (const std::optional<Range> range = Take())
        {
            SortRange(*range);
            const std::lock_guard lock(m_Mutex);
            if (--m_nBusyWorkers == 0)
                m_Changed.notify_all();
        }
    }

    // Nothing once no range is pending and no worker could still leave one.
    std::optional<Range> Take()
    {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_bAbandoned || !m_aryPending.empty() || m_nBusyWorkers == 0; });
        if (m_bAbandoned || m_aryPending.empty())
            return {};
        const Range range = m_aryPending.back();
        m_aryPending.pop_back();
        m_nBusyWorkers++;
        return range;
    }

    void Push(Range range)
    {
        std::unique_lock lock(m_Mutex);
        m_aryPending.push_back(range);
        const bool startHelper = std::exchange(m_bStartHelper, false);
        lock.unlock();
        m_Changed.notify_one();
        if (startHelper)
            Start();
    }

    // Going on with the shorter part keeps the pending ranges few.
    void SortRange(Range range)
    {
        while (range.GetSize() > kMaxShellSorted)
        {
            auto [longer, shorter] = Partition(range);
            if (longer.GetSize() < shorter.GetSize())
                std::swap(longer, shorter);
            if (longer.GetSize() > 1)
                Push(longer);
            range = shorter;
        }
        ShellSort(range);
    }

    void Order(ptrdiff_t a, ptrdiff_t b)
    {
        if (m_Items.Compare(a, b) > 0)
            m_Items.Exchange(a, b);
    }

    // The ranges below and above the median of three. Level elements next to it belong to neither.
    std::pair<Range, Range> Partition(Range range)
    {
        ptrdiff_t pivot = range.first + range.GetSize() / 2;
        Order(range.first, pivot);
        Order(range.first, range.last);
        Order(pivot, range.last);

        ptrdiff_t low = range.first;
        ptrdiff_t high = range.last;
        while (true)
        {
            do
                low++;
            while (low <= range.last && (low == pivot || m_Items.Compare(low, pivot) <= 0));
            do
                high--;
            while (high > pivot && m_Items.Compare(high, pivot) > 0);
            if (high < low)
                break;
            if (high != low)
                m_Items.Exchange(low, high);
            if (pivot == high)
                pivot = low;
        }

        while (high > range.first && (high == pivot || m_Items.Compare(high, pivot) == 0))
            high--;
        return {{range.first, high}, {low, range.last}};
    }

    void ShellSort(Range range)
    {
        for (ptrdiff_t gap = range.GetSize() / 2; gap > 0; gap = gap == 2 ? 1 : 5 * gap / 11)
        {
            for (ptrdiff_t next = range.first + gap; next <= range.last; next++)
            {
                for (ptrdiff_t at = next; at - gap >= range.first && m_Items.Compare(at - gap, at) > 0; at -= gap)
                    m_Items.Exchange(at - gap, at);
            }
        }
    }

    KXQSortBase& m_Items;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Range> m_aryPending;
    int m_nBusyWorkers = 0;
    bool m_bStartHelper;
    bool m_bAbandoned = false;
};

void KXQSortBase::SortIndexes(size_t count, bool useHelperThread)
{
    if (count >= 2)
        CPartitions(*this, useHelperThread).Sort({0, static_cast<ptrdiff_t>(count) - 1});
}
