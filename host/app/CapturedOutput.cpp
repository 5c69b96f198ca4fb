/*
 * Redirects standard output and standard error into one file in memory, where programs started
 * meanwhile write too, since they inherit both descriptors. The constructor duplicates the old
 * streams before replacing them, and the destructor puts those back before it closes its own three
 * descriptors.
 */
#include "host/app/CapturedOutput.h"

#include <algorithm>
#include <fcntl.h>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

constexpr off_t kMostBytesShown = 240;

} // namespace

CapturedOutput::CapturedOutput()
    : m_nCapture(memfd_create("encoder output", MFD_CLOEXEC)),
      m_nOut(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)),
      m_nError(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0))
{
    dup2(m_nCapture, STDOUT_FILENO);
    dup2(m_nCapture, STDERR_FILENO);
}

CapturedOutput::~CapturedOutput()
{
    dup2(m_nOut, STDOUT_FILENO);
    dup2(m_nError, STDERR_FILENO);
    for (const int descriptor : {m_nCapture, m_nOut, m_nError})
        close(descriptor);
}

std::string CapturedOutput::GetLastWords() const
{
    // With 300 bytes captured, reading starts at 60; with 100, the clamp makes it 0.
    const off_t start = std::max<off_t>(lseek(m_nCapture, 0, SEEK_END) - kMostBytesShown, 0);
    std::string tail(kMostBytesShown, '\0');
    // A failed read gives -1, which becomes an empty tail.
    tail.resize(std::max<ssize_t>(pread(m_nCapture, tail.data(), tail.size(), start), 0));
    if (start > 0)
        tail.erase(0, tail.find('\n'));
    std::replace_if(
        tail.begin(), tail.end(), [](unsigned char c) { return c < ' '; }, ' ');

    std::string line;
    std::istringstream words(tail);
    for (std::string word; words >> word;)
        line.append(line.empty() ? "" : " ").append(word);
    return line;
}
