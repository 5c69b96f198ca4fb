#pragma once

#include <list>
#include <utility>

// A doubly linked list, used as a queue.
template <class T, class ARG_T = const T&>
class KXList
{
public:
    int GetCount() const { return static_cast<int>(m_Elements.size()); }
    bool IsEmpty() const { return m_Elements.empty(); }

    void AddTail(ARG_T value) { m_Elements.push_back(value); }

    // The list must not be empty.
    T RemoveHead()
    {
        T head = std::move(m_Elements.front());
        m_Elements.pop_front();
        return head;
    }

    void RemoveAll() { m_Elements.clear(); }

    auto begin() const { return m_Elements.begin(); }
    auto end() const { return m_Elements.end(); }

private:
    std::list<T> m_Elements;
};
