#pragma once

#include <optional>
#include <sys/types.h>

class KXString;

// A command run by the shell in a process group of its own, so that whatever it starts can be ended with it. The group
// ends with this process too, however this process ends.
class CShellProcess
{
public:
    CShellProcess() = default;
    ~CShellProcess() { Terminate(); }
    CShellProcess(const CShellProcess&) = delete;
    CShellProcess& operator=(const CShellProcess&) = delete;

    // Ends an earlier command first.
    bool Start(const KXString& command);

    // Nothing while the command runs. Then, once, 0 for a normal exit with that code and 1 to 255 for any other end.
    std::optional<int> CollectExitCode();

    // Asks the group to end, forces it after a moment, and reaps the child.
    void Terminate();

private:
    bool GetHasEnded() const;
    void Forget();

    pid_t m_nChildPid = 0;
    int m_nLifeline = -1; // Our end of a pipe that the child watches.
};
