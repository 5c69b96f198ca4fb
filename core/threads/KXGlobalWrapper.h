#pragma once

#include "core/threads/KXLock.h"

#include <utility>

// Holds a module's one object of a type, made on first use and deleted when the module is unloaded.
// The tag tells apart two wrappers of one type.
template <class T, int Tag = 0>
class KXGlobalWrapper
{
public:
    constexpr KXGlobalWrapper() = default;
    ~KXGlobalWrapper() { Delete(); }

    // Null when there is no object and none is to be created.
    T* Get(bool create = true)
    {
        const KXSingleLock lock(&m_Lock);
        if (!m_pObject && create)
            m_pObject = new T;
        return m_pObject;
    }

    void Delete()
    {
        const KXSingleLock lock(&m_Lock);
        delete std::exchange(m_pObject, nullptr);
    }

    KXLock* GetLock() { return &m_Lock; }

private:
    KXLock m_Lock;
    T* m_pObject = nullptr;
};
