#include "host/app/ProgressBar.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{

constexpr int kCells = 40;
constexpr const char* kWipeLine = "\r\033[K";

} // namespace

ProgressBar::ProgressBar(bool wanted)
    : m_nTerminal(wanted && isatty(STDERR_FILENO) ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1)
{}

ProgressBar::~ProgressBar()
{
    if (m_nPercent >= 0)
        dprintf(m_nTerminal, "%s", kWipeLine);
    if (m_nTerminal >= 0)
        close(m_nTerminal);
}

void ProgressBar::Show(int percent)
{
    if (m_nTerminal < 0 || percent == m_nPercent)
        return;
    m_nPercent = percent;
    const std::string filled(percent * kCells / 100, '#');
    dprintf(m_nTerminal, "\r[%-*s] %3d%%", kCells, filled.c_str(), percent);
}
