#pragma once

#include <cstdio>

class KXString;

// A command run by the shell, with a pipe to its standard input.
class CEncoderPipe
{
public:
    CEncoderPipe() = default;
    virtual ~CEncoderPipe() { Finish(); }
    CEncoderPipe(const CEncoderPipe&) = delete;
    CEncoderPipe& operator=(const CEncoderPipe&) = delete;

    // Finishes an earlier command first. From now on the process ignores SIGPIPE, so that a write to a command that has
    // ended fails instead of ending the host.
    bool Start(const KXString& command);
    bool GetIsOpen() const { return m_pFile != nullptr; }

    bool AddData(const void* data, long long count);

    // Waits for the command. True when it was given every byte and ended with the exit code 0.
    bool Finish();

private:
    FILE* m_pFile = nullptr;
};
