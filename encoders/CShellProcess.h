#pragma once

#include <optional>
#include <sys/types.h>

class KXString;

// A command run by the shell in a process group of its own, below a child that ends whatever the command starts, also
// what leaves the group, before it reports the command's end. All of it ends with this process too, however this
// process ends.
class CShellProcess
{
public:
    CShellProcess() = default;
    ~CShellProcess() { Terminate(); }
    CShellProcess(const CShellProcess&) = delete;
    CShellProcess& operator=(const CShellProcess&) = delete;

    // Ends an earlier command first.
    bool Start(const KXString& command);

    // Nothing while the command, or anything that it started, runs. Then, once, 0 for a normal exit with that code and
    // 1 to 255 for any other end.
    std::optional<int> CollectExitCode();

    // Asks the command and all that it started to end, forces them after a moment, and reaps the child.
    void Terminate();

private:
    void Forget();

    pid_t m_nChildPid = 0;
    int m_nLifeline = -1; // Our end of a pipe that the child watches.
};
