#include "encoders/writers/CEncoderPipe.h"

#include "core/text/KXString.h"

#include <csignal>
#include <utility>

bool CEncoderPipe::Start(const KXString& command)
{
    Finish();
    std::signal(SIGPIPE, SIG_IGN);
    // Closed on exec: a copy in another child would keep this command from ever seeing the end of its input.
    m_pFile = popen(command.ToFileSystemName().c_str(), "we");
    return GetIsOpen();
}

bool CEncoderPipe::AddData(const void* data, long long count)
{
    if (!m_pFile || count < 0)
        return false;
    return count == 0 || std::fwrite(data, 1, count, m_pFile) == static_cast<size_t>(count);
}

bool CEncoderPipe::Finish()
{
    if (!m_pFile)
        return false;
    const bool delivered = std::fflush(m_pFile) == 0 && !std::ferror(m_pFile);
    return pclose(std::exchange(m_pFile, nullptr)) == 0 && delivered;
}
