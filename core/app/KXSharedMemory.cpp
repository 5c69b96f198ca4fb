#include "core/app/KXSharedMemory.h"

#include "core/text/KXString.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string GetSystemName(const KXString& name)
{
    return (name.BeginsWith(L'/') ? "" : "/") + name.ToUTF8();
}

} // namespace

bool KXSharedMemory::Allocate(const wchar_t* name, int size)
{
    if (name && *name)
        return Map(name, size);
    Free();
    return false;
}

bool KXSharedMemory::AllocatePrivate(int size)
{
    return Map(nullptr, size);
}

bool KXSharedMemory::Map(const wchar_t* name, int size)
{
    Free();
    const int page = getpagesize();
    if (size < 1 || size > INT_MAX - page)
        return false;

    const int mappedSize = (size + page - 1) / page * page;
    void* address = MAP_FAILED;
    if (!name)
        address = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    else if (m_strName = GetSystemName(name); Open(mappedSize))
        address = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_nDescriptor, 0);
    if (address == MAP_FAILED)
    {
        const int error = errno;
        Free();
        errno = error;
        return false;
    }
    m_pAddress = address;
    m_nSize = mappedSize;
    return true;
}

// Every view holds a read lock on the block while it maps it. One on which a write lock can be taken has no view: a
// process with this one's id left it, killed say, as ids come round again, and it is started afresh rather than read.
bool KXSharedMemory::Open(int size)
{
    m_nDescriptor = shm_open(m_strName.c_str(), O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    const bool created = m_nDescriptor >= 0;
    if (!created)
    {
        m_nDescriptor = shm_open(m_strName.c_str(), O_RDWR, 0);
        struct stat status = {};
        if (m_nDescriptor < 0 || fstat(m_nDescriptor, &status) != 0)
            return false;
        if (status.st_uid != geteuid())
        {
            errno = EACCES;
            return false;
        }
    }

    if (Lock(F_WRLCK, /*wait=*/false))
    {
        m_nCreatorProcess = getpid();
        // Reserving the pages turns a full memory file system into a failure here, not a signal at the first write.
        return (created || ftruncate(m_nDescriptor, 0) == 0) && posix_fallocate(m_nDescriptor, 0, size) == 0 &&
               Lock(F_RDLCK, /*wait=*/false);
    }
    // Once the view that made it has sized it.
    struct stat status = {};
    if (!Lock(F_RDLCK, /*wait=*/true) || fstat(m_nDescriptor, &status) != 0)
        return false;
    errno = EINVAL;
    return status.st_size >= size;
}

bool KXSharedMemory::Lock(short type, bool wait) const
{
    struct flock range = {.l_type = type, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0, .l_pid = 0};
    return fcntl(m_nDescriptor, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0;
}

void KXSharedMemory::Free()
{
    if (m_pAddress)
        munmap(m_pAddress, m_nSize);
    if (m_nDescriptor >= 0)
        close(m_nDescriptor);

    // Every module of a process shares the one block by its name; were a later view to remove that, the next module to
    // open it would make another block, with defaults and handles counted afresh, beside the one the others still use.
    // A forked child has a copy of this object, but the block is its parent's.
    if (m_nCreatorProcess == getpid())
        shm_unlink(m_strName.c_str());

    m_strName.clear();
    m_nDescriptor = -1;
    m_nSize = 0;
    m_pAddress = nullptr;
    m_nCreatorProcess = 0;
}

void KXSharedMemory::s_Remove(const wchar_t* name)
{
    shm_unlink(GetSystemName(name).c_str());
}
