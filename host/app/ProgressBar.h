#pragma once

// A line on standard error that is redrawn in place and wiped in the end. Off a terminal it shows nothing.
class ProgressBar
{
public:
    explicit ProgressBar(bool wanted);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Show(int percent);

private:
    int m_nTerminal; // Its own descriptor, since standard error may be led elsewhere meanwhile; -1 shows nothing.
    int m_nPercent = -1;
};
