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
    Free();
    const int page = getpagesize();
    if (!name || !*name || size < 1 || size > INT_MAX - page)
        return false;

    m_strName = GetSystemName(name);
    const int mappedSize = (size + page - 1) / page * page;
    void* address =
        Open(mappedSize) ? mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_nDescriptor, 0) : MAP_FAILED;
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

bool KXSharedMemory::AllocatePrivate(int size)
{
    Free();
    const int page = getpagesize();
    if (size < 1 || size > INT_MAX - page)
        return false;

    const int mappedSize = (size + page - 1) / page * page;
    void* address = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return false;
    m_pAddress = address;
    m_nSize = mappedSize;
    return true;
}

bool KXSharedMemory::Open(int size)
{
    m_nDescriptor = shm_open(m_strName.c_str(), O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (m_nDescriptor >= 0)
    {
        m_nCreatorProcess = getpid();

        // Reserving the pages turns a full memory file system into a failure here, not a signal at the first write.
        return posix_fallocate(m_nDescriptor, 0, size) == 0;
    }

    m_nDescriptor = shm_open(m_strName.c_str(), O_RDWR, 0);
    struct stat status = {};
    if (m_nDescriptor < 0 || fstat(m_nDescriptor, &status) != 0)
        return false;
    errno = status.st_uid != geteuid() ? EACCES : EINVAL;
    return status.st_uid == geteuid() && status.st_size >= size;
}

void KXSharedMemory::Free()
{
    if (m_pAddress)
        munmap(m_pAddress, m_nSize);
    if (m_nDescriptor >= 0)
        close(m_nDescriptor);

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
