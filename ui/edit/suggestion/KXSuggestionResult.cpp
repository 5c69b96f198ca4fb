#include "ui/edit/suggestion/KXSuggestionResult.h"

#include "core/services/IStringHelper.h"
#include "core/services/Services.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kNearlyEqualScores = 0.25f;

using BestIndexes = int[KXSuggestionResultArray::kBestCount];

// The last one falls out.
void InsertIndex(BestIndexes& best, int place, int index)
{
    std::copy_backward(best + place, std::end(best) - 1, std::end(best));
    best[place] = index;
}
} // namespace

void KXSuggestionResultArray::GetBestResults(int (&best)[kBestCount]) const
{
    std::fill_n(best, kBestCount, kNoResult);
    for (int index = 0; index < GetCount(); ++index)
    {
        if (index == m_nFirstPinned || index == m_nSecondPinned)
            continue;
        const auto isBeaten = [&](int other) {
            return other == kNoResult || GetAt(index)->m_fScore > GetAt(other)->m_fScore;
        };
        if (const int* place = std::find_if(best, std::end(best), isBeaten); place != std::end(best))
            InsertIndex(best, static_cast<int>(place - best), index);
    }

    if (GetIsValidIndex(m_nFirstPinned))
        InsertIndex(best, 0, m_nFirstPinned);
    if (GetIsValidIndex(m_nSecondPinned))
        InsertIndex(best, 1, m_nSecondPinned);

    for (int place = 0; place + 1 < kBestCount;)
    {
        if (GetShouldSwap(best[place], best[place + 1]))
        {
            std::swap(best[place], best[place + 1]);
            place = 0;
        }
        else
        {
            ++place;
        }
    }
}

bool KXSuggestionResultArray::GetShouldSwap(int first, int second) const
{
    if (first == kNoResult || second == kNoResult)
        return false;
    const KXSuggestionResult& a = *GetAt(first);
    const KXSuggestionResult& b = *GetAt(second);
    return std::abs(a.m_fScore - b.m_fScore) < kNearlyEqualScores && a.m_strText > b.m_strText;
}

int KXSuggestionResultArray::KXQSort_Compare(KXSuggestionResult** a, KXSuggestionResult** b)
{
    IStringHelper* strings = GetStringHelper();
    return strings ? strings->Compare((*a)->m_strText, (*b)->m_strText, IStringHelper::COMPARE_NO_CASE) : 0;
}
