#pragma once

#include "core/text/KXString.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// The count and the growth policy of every array.
class KXArrayBase
{
public:
    static constexpr int kAutomaticGrowth = -1;

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    bool GetIsValidIndex(int index) const { return index >= 0 && index < m_nCount; }
    int GetAllocated() const { return m_nAllocated; }
    void SetGrowBy(int growBy) { m_nGrowBy = growBy; }
    int NewAllocationSize(int count) const;

protected:
    using Relocator = void (*)(void* to, void* from, int count);

    // Makes room for `count` elements, moving the present ones bytewise unless there is a relocator. Throws
    // std::bad_alloc and changes nothing when it cannot.
    void GrowAllocatedHelper(void*& storage, size_t elementSize, int count, bool exact, bool keep, Relocator relocate);
    void FreeStorage(void* storage);
    int ClampIndex(int index, int last) const { return index < 0 ? 0 : index > last ? last : index; }

    int m_nCount = 0;
    int m_nAllocated = 0;
    int m_nGrowBy = kAutomaticGrowth;
};

// A growable array. PLAIN elements are only ever copied, never constructed or destroyed. Indexes are not checked
// unless an operation says so, and adding an element may move the others. A value to add may be one of the elements.
template <class T, class ARG_T = const T&, bool PLAIN = false>
class KXCoreArray : public KXArrayBase
{
public:
    KXCoreArray() = default;
    KXCoreArray(std::initializer_list<T> values)
    {
        for (const T& value : values)
            Add(value);
    }
    KXCoreArray(const KXCoreArray& other) : KXArrayBase() { Copy(other); }
    KXCoreArray(KXCoreArray&& other) noexcept { Swap(other); }
    virtual ~KXCoreArray() { RemoveAll(); }

    KXCoreArray& operator=(const KXCoreArray& other)
    {
        Copy(other);
        return *this;
    }
    KXCoreArray& operator=(KXCoreArray&& other) noexcept
    {
        if (this != &other)
        {
            RemoveAll();
            Swap(other);
        }
        return *this;
    }

    virtual void SetAt(int index, ARG_T value, bool destroyOld = true)
    {
        if (destroyOld)
            DestroyElement(index);
        m_pData[index] = value;
    }

    // Called for every element that is removed from an array that is not PLAIN.
    virtual void DestroyElement(int /*index*/) {}

    T GetAt(int index) const { return m_pData[index]; }
    T& operator[](int index) { return m_pData[index]; }
    const T& operator[](int index) const { return m_pData[index]; }
    T& GetLast() { return m_pData[m_nCount - 1]; }
    const T& GetLast() const { return m_pData[m_nCount - 1]; }
    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }
    T* begin() { return m_pData; }
    T* end() { return m_pData + m_nCount; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_nCount; }

    // The index of the first equal element, or -1.
    template <class Value>
    int Find(const Value& value) const
    {
        for (int index = 0; index < m_nCount; index++)
        {
            if (m_pData[index] == value)
                return index;
        }
        return -1;
    }
    template <class Value>
    bool Contains(const Value& value) const
    {
        return Find(value) >= 0;
    }

    // `zero` and `keep` concern PLAIN elements only; others are always constructed and kept.
    void SetSize(int count, bool exact = false, bool zero = true, bool keep = true)
    {
        if (count <= m_nCount)
            return RemoveAt(count, m_nCount - count);
        Reserve(count, exact, keep || !PLAIN);
        if constexpr (!PLAIN)
            std::uninitialized_value_construct(end(), m_pData + count);
        else if (zero)
            Wipe(m_nCount, count - m_nCount);
        m_nCount = count;
    }

    // Gives the index of the new element.
    int Add(ARG_T value) { return InsertAt(m_nCount, value); }

    // The index is clamped to 0..count. Gives the index used.
    int InsertAt(int index, ARG_T value)
    {
        T element(value);
        index = ClampIndex(index, m_nCount);
        Reserve(m_nCount + 1);
        Relocate(m_pData + index + 1, m_pData + index, m_nCount - index);
        new (m_pData + index) T(std::move(element));
        m_nCount++;
        return index;
    }

    void Append(const KXCoreArray& other)
    {
        const int count = other.m_nCount;
        Reserve(m_nCount + count);
        std::uninitialized_copy_n(other.m_pData, count, end());
        m_nCount += count;
    }

    void Copy(const KXCoreArray& other)
    {
        if (this == &other)
            return;
        Reserve(other.m_nCount, /*exact=*/true);
        RemoveAll(/*freeMemory=*/false);
        Append(other);
    }

    void Swap(KXCoreArray& other) noexcept
    {
        std::swap<KXArrayBase>(*this, other);
        std::swap(m_pData, other.m_pData);
    }

    // Takes the element at `from` to `to`, which is clamped. Gives its new index, or -1 when there is no such element.
    int Move(int to, int from)
    {
        if (!GetIsValidIndex(from))
            return -1;
        to = ClampIndex(to, m_nCount - 1);
        T element(std::move(m_pData[from]));
        m_pData[from].~T();
        if (to < from)
            Relocate(m_pData + to + 1, m_pData + to, from - to);
        else
            Relocate(m_pData + from, m_pData + from + 1, to - from);
        new (m_pData + to) T(std::move(element));
        return to;
    }

    // The range is cut to the elements there are.
    void RemoveAt(int index, int count = 1)
    {
        if (!GetIsValidIndex(index) || count < 1)
            return;
        count = ClampIndex(count, m_nCount - index);
        Destroy(index, count);
        Relocate(m_pData + index, m_pData + index + count, m_nCount - index - count);
        m_nCount -= count;
        Wipe(m_nCount, count);
    }

    // Removes the first equal element, or all of them. Gives how many.
    int RemoveValue(ARG_T value, bool all = false)
    {
        const T wanted(value);
        if (all)
            return RemoveIf([&](const T& element) { return element == wanted; });
        const int index = Find(wanted);
        RemoveAt(index);
        return index >= 0;
    }

    // One pass, in which the predicate sees each element once and in order. Gives how many were removed.
    template <class Predicate>
    int RemoveIf(Predicate predicate)
    {
        int kept = 0;
        for (int index = 0; index < m_nCount; index++)
        {
            if (predicate(m_pData[index]))
                continue;
            if (index != kept)
                std::swap(m_pData[kept], m_pData[index]);
            kept++;
        }
        const int removed = m_nCount - kept;
        RemoveAt(kept, removed);
        return removed;
    }

    void RemoveAll(bool freeMemory = true)
    {
        Destroy(0, m_nCount);
        m_nCount = 0;
        if (freeMemory)
            FreeStorage(std::exchange(m_pData, nullptr));
    }

private:
    static constexpr bool GetMovesBytewise()
    {
        return PLAIN || std::is_trivially_copyable_v<T> || std::is_same_v<T, KXString>;
    }

    // Leaves raw storage behind. The ranges may overlap.
    static void Relocate(void* target, void* source, int count)
    {
        if constexpr (GetMovesBytewise())
        {
            if (count > 0)
                std::memmove(target, source, count * sizeof(T));
        }
        else
        {
            for (int step = 0; step < count && target != source; step++)
            {
                const int index = target < source ? step : count - 1 - step;
                T& element = static_cast<T*>(source)[index];
                new (static_cast<T*>(target) + index) T(std::move(element));
                element.~T();
            }
        }
    }

    void Reserve(int count, bool exact = false, bool keep = true)
    {
        if (count <= m_nAllocated)
            return;
        void* storage = m_pData;
        GrowAllocatedHelper(storage, sizeof(T), count, exact, keep, GetMovesBytewise() ? nullptr : &Relocate);
        m_pData = static_cast<T*>(storage);
    }

    void Destroy(int first, int count)
    {
        for (int index = first; !PLAIN && index < first + count; index++)
        {
            DestroyElement(index);
            m_pData[index].~T();
        }
    }

    void Wipe(int first, int count) { std::memset(static_cast<void*>(m_pData + first), 0, count * sizeof(T)); }

    T* m_pData = nullptr;
};

template <class T, class ARG_T = const T&, bool PLAIN = false>
class KXArray : public KXCoreArray<T, ARG_T, PLAIN>
{
public:
    using KXCoreArray<T, ARG_T, PLAIN>::KXCoreArray;
};

enum AUTOSIZE_GROW_MODES
{
    AUTOSIZE_GROW_EQUAL = 0, // Equal widths when all fit at the largest one, otherwise as the next.
    AUTOSIZE_GROW_SPREAD = 1,
    AUTOSIZE_GROW_LAST = 2,
    AUTOSIZE_GROW_NONE = 3,
};

enum AUTOSIZE_SHRINK_MODES
{
    AUTOSIZE_SHRINK_LARGEST = 0,
    AUTOSIZE_SHRINK_PROPORTIONAL = 1,
};

// Numbers, or pointers that are not owned. The helpers exist for int.
template <class T>
class KXNumberArray : public KXArray<T, T, true>
{
public:
    using KXArray<T, T, true>::KXArray;

    KXString GetList(const wchar_t* separator) const;
    // Each piece is read as a decimal number and rounded.
    void InitFromList(const wchar_t* list, const wchar_t* separator);
    void SortAscending();
    // The element at a fraction of the count, or the largest one when that exceeds it by less than the threshold.
    T GetPercentage(double fraction, bool sort, T threshold, T emptyValue);
    // The index of the first largest element that is not among the excluded indexes, or -1.
    int GetMaximumIndex(const KXNumberArray<int>* excluded = nullptr) const;
    // Fits these widths to a total. Those at the locked indexes stay as they are.
    bool AutoSize(T target, KXNumberArray& result, AUTOSIZE_GROW_MODES grow, AUTOSIZE_SHRINK_MODES shrink,
                  const KXNumberArray<int>* locked = nullptr) const;
};

template <class T>
class KXPointerArray : public KXNumberArray<T*>
{
public:
    using KXNumberArray<T*>::KXNumberArray;
};

// Deletes an element when it is removed or overwritten, and all of them with the array, for as long as it is owning.
template <class T, bool ELEMENTS_ARE_ARRAYS = false>
class KXOwnedPtrArray : public KXCoreArray<T*, T*, false>
{
    using Base = KXCoreArray<T*, T*, false>;

public:
    KXOwnedPtrArray() = default;
    KXOwnedPtrArray(KXOwnedPtrArray&&) noexcept = default;
    KXOwnedPtrArray& operator=(KXOwnedPtrArray&&) noexcept = default;
    ~KXOwnedPtrArray() override { this->RemoveAll(); }

    void SetOwning(bool owning) { m_bOwning = owning; }
    bool GetOwning() const { return m_bOwning; }

    using Base::Add;
    // Gives the object, which now belongs to the array.
    template <class Derived>
    Derived* Add(std::unique_ptr<Derived> element)
    {
        Base::Add(element.get());
        return element.release();
    }

    // Takes an element out without deleting it.
    std::unique_ptr<T> Detach(int index)
    {
        std::unique_ptr<T> element(std::exchange((*this)[index], nullptr));
        this->RemoveAt(index);
        return element;
    }

    void SetAt(int index, T* value, bool destroyOld = true) override
    {
        Base::SetAt(index, value, destroyOld && value != (*this)[index]);
    }

    void DestroyElement(int index) override
    {
        if (!m_bOwning || !this->GetIsValidIndex(index))
            return;
        if constexpr (ELEMENTS_ARE_ARRAYS)
            delete[](*this)[index];
        else
            delete (*this)[index];
    }

private:
    bool m_bOwning = true;
};
