#include "core/files/KXUnnamedFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace
{

constexpr mode_t kNewFileMode = 0600;

} // namespace

KXUnnamedFile::KXUnnamedFile(const KXString& folder)
    : m_nDescriptor(open(KXSystemPath(folder), O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode))
{}

KXUnnamedFile::~KXUnnamedFile()
{
    if (m_nDescriptor >= 0)
        close(m_nDescriptor);
}

KXString KXUnnamedFile::GetPath() const
{
    return KXFormatString(L"/proc/self/fd/%d", m_nDescriptor);
}

bool KXUnnamedFile::GiveName(const KXString& path) const
{
    return linkat(AT_FDCWD, KXSystemPath(GetPath()), AT_FDCWD, KXSystemPath(path), AT_SYMLINK_FOLLOW) == 0;
}

bool KXUnnamedFile::Close()
{
    return close(std::exchange(m_nDescriptor, -1)) == 0;
}
