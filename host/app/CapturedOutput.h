#pragma once

#include <string>

// While it lives, what the programs we start print on standard output and standard error is kept instead of shown.
class CapturedOutput
{
public:
    CapturedOutput();
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // The end of it as one line: where a program that failed says why.
    std::string GetLastWords() const;

private:
    int m_nCapture;
    int m_nOut;
    int m_nError;
};
