#include "core/containers/KXArray.h"
#include "core/containers/KXStringArray.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{

using Numbers = KXNumberArray<int>;

int64_t Sum(const Numbers& numbers)
{
    return std::accumulate(numbers.begin(), numbers.end(), int64_t{0});
}

Numbers GetUnlockedIndexes(int count, const Numbers* locked)
{
    Numbers unlocked;
    for (int index = 0; index < count; index++)
    {
        if (!locked || !locked->Contains(index))
            unlocked.Add(index);
    }
    return unlocked;
}

void ShrinkLargest(Numbers& widths, int64_t excess, const Numbers* locked)
{
    for (; excess > 0; excess--)
    {
        const int largest = widths.GetMaximumIndex(locked);
        if (largest < 0 || widths[largest] <= 0)
            return;
        widths[largest]--;
    }
}

void ShrinkInProportion(Numbers& widths, int64_t excess, const Numbers& unlocked)
{
    double total = 0;
    for (const int index : unlocked)
        total += widths[index];
    if (total <= 0)
        return;
    for (const int index : unlocked)
        widths[index] = static_cast<int>(std::max(0.0, widths[index] / total * (total - excess) + 0.5));
}

} // namespace

template <class T>
KXString KXNumberArray<T>::GetList(const wchar_t* separator) const
{
    KXStringArray texts;
    for (const T number : *this)
        texts.Add(KXIntString(number));
    return texts.GetList(separator);
}

template <class T>
void KXNumberArray<T>::InitFromList(const wchar_t* list, const wchar_t* separator)
{
    KXStringArray pieces;
    pieces.InitFromList(list, separator);
    this->RemoveAll();
    for (const KXString& piece : pieces)
        this->Add(static_cast<T>(std::clamp<double>(std::round(piece.GetDouble()), INT_MIN, INT_MAX)));
}

template <class T>
void KXNumberArray<T>::SortAscending()
{
    std::sort(this->begin(), this->end());
}

template <class T>
T KXNumberArray<T>::GetPercentage(double fraction, bool sort, T threshold, T emptyValue)
{
    if (this->IsEmpty())
        return emptyValue;
    if (sort)
        SortAscending();
    const int count = this->GetCount();
    const T value = this->GetAt(static_cast<int>(std::clamp<double>(count * fraction, 0, count - 1)));
    const T largest = this->GetAt(GetMaximumIndex());
    return int64_t{largest} - value < threshold ? largest : value;
}

template <class T>
int KXNumberArray<T>::GetMaximumIndex(const KXNumberArray<int>* excluded) const
{
    int largest = -1;
    for (int index = 0; index < this->GetCount(); index++)
    {
        if ((largest < 0 || this->GetAt(index) > this->GetAt(largest)) && !(excluded && excluded->Contains(index)))
            largest = index;
    }
    return largest;
}

template <class T>
bool KXNumberArray<T>::AutoSize(T target, KXNumberArray& result, AUTOSIZE_GROW_MODES grow, AUTOSIZE_SHRINK_MODES shrink,
                                const KXNumberArray<int>* locked) const
{
    if (this->IsEmpty())
        return false;

    const int count = this->GetCount();
    const int64_t spare = target - Sum(*this);
    const Numbers unlocked = GetUnlockedIndexes(count, locked);
    result = *this;
    if (spare < 0)
    {
        if (shrink == AUTOSIZE_SHRINK_LARGEST)
            ShrinkLargest(result, -spare, locked);
        else
            ShrinkInProportion(result, -spare, unlocked);
    }
    else if (grow == AUTOSIZE_GROW_NONE)
    {
        return true;
    }
    else if (grow == AUTOSIZE_GROW_EQUAL && int64_t{result[GetMaximumIndex()]} * count < target)
    {
        std::fill(result.begin(), result.end(), target / count);
    }
    else if (grow != AUTOSIZE_GROW_LAST)
    {
        for (const int index : unlocked)
            result[index] += static_cast<T>(spare / unlocked.GetCount());
    }

    const int64_t leftForLast = target - (Sum(result) - result.GetLast());
    if (count > 1 && leftForLast > 0)
        result.GetLast() = static_cast<T>(leftForLast);
    return true;
}

template class KXNumberArray<int>;
