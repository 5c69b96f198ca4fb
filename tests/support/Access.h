#pragma once

#include <functional>
#include <linux/capability.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test
{

// Runs the work in a child process and gives the text that it answers there, or "ended by signal N" or "exited with
// N" when the child ended otherwise than by answering. Whatever the work changes in its own process stays there.
std::string InChild(const std::function<std::string()>& work);

// As InChild, but the child is stopped once it has written at least `bytes` in all, and goes on once `whilePaused` has
// run here. Answers "never paused" when the child ended first.
std::string InChildPausedAt(const std::function<std::string()>& work, long long bytes,
                            const std::function<void()>& whilePaused);

// Runs each work in a child process of its own, as InChild does, and gives their answers in order. Each work calls the
// function that it is given once, which returns in every child at the same moment, once all have called it.
using TogetherWork = std::function<std::string(const std::function<void()>& together)>;
std::vector<std::string> InChildrenAtOnce(const std::vector<TogetherWork>& works);

// Another user, nobody, who exchanges the names of two entries of a folder over and over while it lives, and each time
// exchanges them back at once. The folder must let that user change it; making that user needs the superuser.
class NameSwapper
{
public:
    // Returns once the names have been exchanged and back for the first time.
    NameSwapper(const std::string& one, const std::string& other);
    ~NameSwapper();
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    bool GetIsSwapping() const { return m_bSwapping; }

private:
    pid_t m_nChild = -1;
    bool m_bSwapping = false;
};

// A command that takes a shared lock on the file, as a program that may only read it can, prints "held" and then
// holds it for longer than any save may wait for it, as another user where the test runs as the superuser.
std::vector<std::string> HoldingSharedLock(const std::string& path);

// The bytes that a process has written so far, or -1 once it is gone.
long long BytesWrittenBy(pid_t process);

// Holds the calling thread to the permissions of files while it lives, also when it is the superuser's.
class PermissionsHeld
{
public:
    PermissionsHeld();
    ~PermissionsHeld();
    PermissionsHeld(const PermissionsHeld&) = delete;
    PermissionsHeld& operator=(const PermissionsHeld&) = delete;

private:
    __user_cap_header_struct m_Header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_arySaved[2] = {};
};

// In the process that calls them: the superuser is held to the permissions of files as their owner is; the process
// sees the folder mounted without write access, where no other process does. False when the system refuses.
bool DropFileOverrides();
bool MountReadOnly(const std::string& folder);

// A way in which the owner of a file may not write it: the words with which a save refuses it, what the process that
// saves does first (false where the system refuses), and the mark on the file, set or taken away here.
struct WayNotToWrite
{
    const char* cause;
    std::function<bool()> prepare;
    std::function<void(bool)> mark;
};

// As the owner of the file: without write access, on a volume mounted without it, where nobody may change the file and
// where it may only be added to.
std::vector<WayNotToWrite> WaysNotToWrite(const std::string& path, const std::string& folder);

// The mark that lets nobody change the file, set or taken away. False when the system refuses.
bool SetImmutable(const std::string& path, bool immutable);
// The mark that lets nobody change what the file holds, only add to it.
bool SetAppendOnly(const std::string& path, bool appendOnly);

} // namespace test
