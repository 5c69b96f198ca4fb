#include "host/app/ProgressBar.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{

constexpr int kCells = 40;
constexpr const char* kWipeLine = "\r\033[K";

} // namespace

ProgressBar::ProgressBar(bool wanted) : m_bVisible(wanted && isatty(STDERR_FILENO)) {}

ProgressBar::~ProgressBar()
{
    if (m_nPercent >= 0)
        std::fputs(kWipeLine, stderr);
}

void ProgressBar::Show(int percent)
{
    if (!m_bVisible || percent == m_nPercent)
        return;
    m_nPercent = percent;
    const std::string filled(percent * kCells / 100, '#');
    std::fprintf(stderr, "\r[%-*s] %3d%%", kCells, filled.c_str(), percent);
}
