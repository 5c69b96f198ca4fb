#pragma once

#include <type_traits>
#include <utility>

// A pointer that is either owned or borrowed. An owned object is deleted, as a Base, when it is replaced or let go.
template <class T, class Base = T>
class KXPtr
{
public:
    KXPtr() = default;
    explicit KXPtr(T* pointer, bool owned = true, bool array = false)
        : m_pPointer(pointer), m_bOwned(owned), m_bArray(array)
    {}
    KXPtr(KXPtr&& other) noexcept : KXPtr(other.Detach(), other.m_bOwned, other.m_bArray) {}
    ~KXPtr() { Delete(); }

    KXPtr& operator=(KXPtr&& other) noexcept
    {
        Assign(other.Detach(), other.m_bOwned, other.m_bArray);
        return *this;
    }

    void Assign(T* pointer, bool owned = true, bool array = false)
    {
        if (pointer != m_pPointer)
            Delete();
        m_pPointer = pointer;
        m_bOwned = owned;
        m_bArray = array;
    }

    // The pointer is already null when the object's destructor runs.
    void Delete()
    {
        T* pointer = Detach();
        if (!m_bOwned)
            return;
        if constexpr (!std::is_abstract_v<T>)
        {
            if (m_bArray)
                return delete[] pointer;
        }
        delete static_cast<Base*>(pointer);
    }

    T* Detach() { return std::exchange(m_pPointer, nullptr); }

    T* Get() const { return m_pPointer; }
    T* operator->() const { return m_pPointer; }
    operator T*() const { return m_pPointer; }
    bool GetIsOwned() const { return m_bOwned; }

private:
    T* m_pPointer = nullptr;
    bool m_bOwned = false;
    bool m_bArray = false;
};
