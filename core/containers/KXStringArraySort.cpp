#include "core/containers/KXQSort.h"
#include "core/containers/KXStringArray.h"
#include "core/services/IStringHelper.h"
#include "core/services/Services.h"

namespace
{

// Sorts an array in the order of the host's string helper.
class KXStringArraySort final : public IKXQSortCompare<KXString>
{
public:
    KXStringArraySort(KXStringArray& array, int mode, bool ascending)
        : m_nMode(mode), m_bAscending(ascending), m_pHelper(GetStringHelper())
    {
        if (m_pHelper)
            KXQSort<KXString>().Sort(this, array.GetData(), array.GetCount());
    }

    int KXQSort_Compare(KXString* a, KXString* b) override { return m_pHelper->Compare(*a, *b, m_nMode, m_bAscending); }

private:
    int m_nMode;
    bool m_bAscending;
    IStringHelper* m_pHelper;
};

} // namespace

void KXStringArray::SortAscending(int mode)
{
    if (GetCount() >= 2)
        KXStringArraySort(*this, mode, /*ascending=*/true);
}
