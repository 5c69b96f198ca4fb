/*
 * Draws a percentage bar over itself on a private duplicate of standard error. A descriptor of -1
 * turns Show into a no-op, and a percentage of -1 means that nothing has been drawn, so there is
 * nothing to wipe.
 */
#include "host/app/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

constexpr int kMostCells = 40;
constexpr int kOtherColumns = 8; // The brackets, the percentage and the cursor.
constexpr const char* kWipeLine = "\r\033[K";

// A line that wraps cannot be redrawn in place.
int CountCells(int terminal)
{
    winsize size = {};
    if (ioctl(terminal, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return kMostCells;
    // A terminal of 30 columns gets 22 cells, and one narrower than 8 gets none.
    return std::clamp(size.ws_col - kOtherColumns, 0, kMostCells);
}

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
    const int cells = CountCells(m_nTerminal);
    const std::string filled(percent * cells / 100, '#');
    dprintf(m_nTerminal, "\r[%-*s] %3d%%", cells, filled.c_str(), percent);
}
