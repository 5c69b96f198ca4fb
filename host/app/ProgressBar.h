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
    bool m_bVisible;
    int m_nPercent = -1;
};
