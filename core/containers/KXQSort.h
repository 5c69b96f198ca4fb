#pragma once

#include <cstddef>
#include <utility>

template <class T>
class IKXQSortCompare
{
public:
    // Negative, 0 or positive when a sorts before, level with or after b.
    virtual int KXQSort_Compare(T* a, T* b) = 0;

protected:
    ~IKXQSortCompare() = default;
};

// The quicksort itself, which knows the elements by their indexes only.
class KXQSortBase
{
protected:
    ~KXQSortBase() = default;

    void SortIndexes(size_t count, bool useHelperThread);

private:
    class CPartitions;

    virtual int Compare(ptrdiff_t a, ptrdiff_t b) = 0;
    virtual void Exchange(ptrdiff_t a, ptrdiff_t b) = 0;
};

// Sorts in place; level elements keep no particular order. With the helper thread, the comparison is called from two
// threads at once.
template <class T>
class KXQSort final : private KXQSortBase
{
public:
    void Sort(IKXQSortCompare<T>* compare, T* array, size_t count, bool useHelperThread = false)
    {
        m_pCompare = compare;
        m_pArray = array;
        SortIndexes(count, useHelperThread);
    }

private:
    int Compare(ptrdiff_t a, ptrdiff_t b) override { return m_pCompare->KXQSort_Compare(m_pArray + a, m_pArray + b); }
    void Exchange(ptrdiff_t a, ptrdiff_t b) override { std::swap(m_pArray[a], m_pArray[b]); }

    IKXQSortCompare<T>* m_pCompare = nullptr;
    T* m_pArray = nullptr;
};
