#pragma once

#include <string>

// A named block of memory that only the current user can open.
class KXSharedMemory
{
public:
    KXSharedMemory() = default;
    virtual ~KXSharedMemory() { Free(); }
    KXSharedMemory(const KXSharedMemory&) = delete;
    KXSharedMemory& operator=(const KXSharedMemory&) = delete;

    // Maps the block, creating it, zeroed, when there is none or only one that no view maps any more. Refuses one that
    // is another user's (EACCES) or too short (EINVAL); errno tells why not.
    bool Allocate(const wchar_t* name, int size);

    // Maps a zeroed block that has no name, for this process alone.
    bool AllocatePrivate(int size);

    // The object that created the block also removes its name.
    void Free();

    static void s_Remove(const wchar_t* name);

    // Null and 0 when nothing is mapped. The size is a whole number of pages.
    void* GetAddress() const { return m_pAddress; }
    int GetSize() const { return m_nSize; }

private:
    // A named block, or without a name one for this process alone.
    bool Map(const wchar_t* name, int size);
    bool Open(int size);
    bool Lock(short type, bool wait) const;

    std::string m_strName;
    int m_nDescriptor = -1;
    int m_nSize = 0;
    void* m_pAddress = nullptr;
    int m_nCreatorProcess = 0;
};

template <class T>
class KXSharedStructure : public KXSharedMemory
{
public:
    explicit KXSharedStructure(const wchar_t* name) { Allocate(name, sizeof(T)); }

    T* Get() const { return static_cast<T*>(GetAddress()); }
};
