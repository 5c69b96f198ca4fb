#pragma once

#include <atomic>
#include <utility>

// Starts with no references and deletes itself when the last one is released, on whichever thread that happens.
class CReferenceCountedObject
{
public:
    CReferenceCountedObject() = default;
    CReferenceCountedObject(const CReferenceCountedObject&) = delete;
    CReferenceCountedObject& operator=(const CReferenceCountedObject&) = delete;
    virtual ~CReferenceCountedObject() = default;

    // Both give the new count.
    int AddRef() { return ++m_nReferences; }
    int Release();

private:
    std::atomic<int> m_nReferences = 0;
};

// Holds one reference to an object.
template <class T>
class CReferenceCountedObjectSmartPtr
{
public:
    CReferenceCountedObjectSmartPtr(T* object = nullptr) : m_pObject(object)
    {
        if (m_pObject)
            m_pObject->AddRef();
    }
    CReferenceCountedObjectSmartPtr(const CReferenceCountedObjectSmartPtr& other)
        : CReferenceCountedObjectSmartPtr(other.m_pObject)
    {}
    ~CReferenceCountedObjectSmartPtr()
    {
        if (m_pObject)
            m_pObject->Release();
    }

    CReferenceCountedObjectSmartPtr& operator=(CReferenceCountedObjectSmartPtr other)
    {
        std::swap(m_pObject, other.m_pObject);
        return *this;
    }

    T* Get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    operator T*() const { return m_pObject; }

private:
    T* m_pObject;
};
