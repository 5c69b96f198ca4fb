/*
 * Runs work in forked children and sets up obstacles for file access: files that may not be
 * written, locks held and names exchanged by other processes. A child answers through a pipe,
 * which is read to its end before the child is reaped, and an abnormal ending replaces the answer.
 * DropFileOverrides and MountReadOnly change the calling process with nothing here to undo them,
 * so they belong inside the work given to a child.
 */
#include "tests/support/Access.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test
{

namespace
{

// Empty means an exit with 0, on which callers use the child's answer. An exit code has meaning
// only once a signal is ruled out.
std::string Describe(int status)
{
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return "exited with " + std::to_string(WEXITSTATUS(status));
    return {};
}

} // namespace

// The path is passed as $1, so the shell never parses what it contains. Descriptor 3 stays open
// through the last exec, so the lock lasts until sleep ends.
std::vector<std::string> HoldingSharedLock(const std::string& path)
{
    // One process from the lock to its end, so that a kill of it lets go at once.
    std::vector<std::string> command = {"sh", "-c", "exec 3<\"$1\" && flock -s 3 && echo held && exec sleep 30", "sh",
                                        path};
    if (geteuid() == 0)
        command.insert(command.begin(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    return command;
}

long long BytesWrittenBy(pid_t process)
{
    std::ifstream io("/proc/" + std::to_string(process) + "/io");
    for (std::string key; io >> key;)
    {
        long long value = 0;
        io >> value;
        if (key == "wchar:")
            return value;
    }
    return -1;
}

PermissionsHeld::PermissionsHeld()
{
    syscall(SYS_capget, &m_Header, m_arySaved);
    // Only the effective set loses these capabilities; the permitted set keeps them, which lets
    // the destructor raise them again on the same thread. CAP_FOWNER is 3, so word 0 loses the bit
    // worth 8.
    __user_cap_data_struct held[2] = {m_arySaved[0], m_arySaved[1]};
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        held[capability / 32].effective &= ~(1u << (capability % 32));
    syscall(SYS_capset, &m_Header, held);
}

PermissionsHeld::~PermissionsHeld()
{
    syscall(SYS_capset, &m_Header, m_arySaved);
}

std::vector<WayNotToWrite> WaysNotToWrite(const std::string& path, const std::string& folder)
{
    // The last two marks bind the superuser as well and need no preparation. The mount shows only
    // in the process that prepared it, so there is nothing to mark.
    const auto expect = [](bool done) { EXPECT_TRUE(done); };
    return {
        {"without write access for this user", [] { return DropFileOverrides(); },
         [path](bool on) { chmod(path.c_str(), on ? 0444 : 0644); }},
        {"mounted without write access", [folder] { return MountReadOnly(folder); }, [](bool) {}},
        {"nobody may change", [] { return true; }, [=](bool on) { expect(SetImmutable(path, on)); }},
        {"only be added to", [] { return true; }, [=](bool on) { expect(SetAppendOnly(path, on)); }},
    };
}

std::string InChild(const std::function<std::string()>& work)
{
    return InChildPausedAt(work, -1, {});
}

// `bytes` also keeps the state: zero or more means that the pause is still to come. With 5000, the
// loop polls while the count is lower, stops the child at the first reading of 5000 or more, then
// sets -1, which ends the loop and lets the answer through.
std::string InChildPausedAt(const std::function<std::string()>& work, long long bytes,
                            const std::function<void()>& whilePaused)
{
    int ends[2];
    if (pipe(ends) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        const std::string answer = work();
        const bool written = write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        // _exit skips the exit handlers and buffered output that the child inherited from its
        // parent.
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    int status = 0;
    bool ended = false;
    for (long long written = 0; bytes >= 0 && child > 0 && (written = BytesWrittenBy(child)) >= 0;)
    {
        if (written < bytes)
            continue;
        kill(child, SIGSTOP);
        // Waits until the stop has taken effect, so that whilePaused meets a halted child. If the
        // child ended instead, this call has reaped it, and `ended` prevents a second wait.
        ended = TEMP_FAILURE_RETRY(waitpid(child, &status, WUNTRACED)) != child || !WIFSTOPPED(status);
        if (ended)
            break;
        whilePaused();
        kill(child, SIGCONT);
        bytes = -1;
    }
    // Reading comes before the final wait: a child whose answer overfills the pipe stays in its
    // write until someone reads.
    std::string answer;
    char block[4096];
    for (ssize_t count; (count = TEMP_FAILURE_RETRY(read(ends[0], block, sizeof(block)))) > 0;)
        answer.append(block, static_cast<size_t>(count));
    close(ends[0]);
    if (child < 0 || (!ended && TEMP_FAILURE_RETRY(waitpid(child, &status, 0)) != child))
        return "no child";
    if (const std::string ending = Describe(status); !ending.empty())
        return ending;
    return bytes >= 0 ? "never paused" : answer;
}

std::vector<std::string> InChildrenAtOnce(const std::vector<TogetherWork>& works)
{
    int ready[2];
    int go[2];
    if (pipe(ready) != 0)
        return std::vector<std::string>(works.size(), "no pipe");
    if (pipe(go) != 0)
    {
        close(ready[0]);
        close(ready[1]);
        return std::vector<std::string>(works.size(), "no pipe");
    }
    // Every child waits for the end of the pipe, which comes to all of them when the last writer closes it.
    const auto together = [&] {
        // Closed before the byte is sent, so that an arrival also tells that this child no longer
        // holds `go` open. With its own copy open, the read below could never see the end.
        close(go[1]);
        char byte = 0;
        if (write(ready[1], "r", 1) != 1 || TEMP_FAILURE_RETRY(read(go[0], &byte, 1)) != 0)
            _exit(1);
    };
    std::vector<pid_t> children;
    std::vector<int> answers;
    for (const TogetherWork& work : works)
    {
        int ends[2];
        if (pipe(ends) != 0)
            break;
        const pid_t child = fork();
        if (child == 0)
        {
            close(ends[0]);
            close(ready[0]);
            const std::string answer = work(together);
            const bool written = write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
            _exit(written ? 0 : 1);
        }
        // Closed before the next fork, so that no later child inherits it and keeps this answer
        // from ending.
        close(ends[1]);
        if (child < 0)
        {
            close(ends[0]);
            break;
        }
        children.push_back(child);
        answers.push_back(ends[0]);
    }
    close(ready[1]);
    close(go[0]);
    // A child that ends before it gets there leaves the others to wait no longer than the rest of them.
    char byte = 0;
    for (size_t arrived = 0; arrived < children.size() && TEMP_FAILURE_RETRY(read(ready[0], &byte, 1)) == 1;)
        ++arrived;
    // Nothing is ever written to `go`. Once three of three children have arrived, this is its last
    // writer, and closing it wakes them all.
    close(go[1]);
    close(ready[0]);
    std::vector<std::string> results;
    for (size_t index = 0; index < works.size(); ++index)
    {
        if (index >= children.size())
        {
            results.emplace_back("no child");
            continue;
        }
        std::string answer;
        char block[4096];
        for (ssize_t count; (count = TEMP_FAILURE_RETRY(read(answers[index], block, sizeof(block)))) > 0;)
            answer.append(block, static_cast<size_t>(count));
        close(answers[index]);
        int status = 0;
        if (TEMP_FAILURE_RETRY(waitpid(children[index], &status, 0)) != children[index])
            answer = "no child";
        else if (const std::string ending = Describe(status); !ending.empty())
            answer = ending;
        results.push_back(answer);
    }
    return results;
}

NameSwapper::NameSwapper(const std::string& one, const std::string& other)
{
    constexpr uid_t kNobody = 65534;
    // Long enough between two exchanges that a save may get from its read to its replace unseen now and then.
    constexpr timespec kPause = {0, 1'000'000};
    int started[2];
    if (pipe(started) != 0)
        return;
    m_nChild = fork();
    if (m_nChild == 0)
    {
        close(started[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The group goes first, because after setuid the process has no right left to change it.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(1);
        const auto exchange = [&] {
            return renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
        };
        // The names are back in place before the parent is told. On failure the child exits
        // without the byte, the parent reads the end of the pipe, and m_bSwapping stays false.
        if (!exchange() || !exchange() || write(started[1], "s", 1) != 1)
            _exit(1);
        for (;;)
        {
            exchange();
            exchange();
            nanosleep(&kPause, nullptr);
        }
    }
    close(started[1]);
    char byte = 0;
    m_bSwapping = m_nChild > 0 && TEMP_FAILURE_RETRY(read(started[0], &byte, 1)) == 1;
    close(started[0]);
}

NameSwapper::~NameSwapper()
{
    // Without a child m_nChild is -1, and kill would take that as every process it may signal.
    if (m_nChild <= 0)
        return;
    kill(m_nChild, SIGKILL);
    TEMP_FAILURE_RETRY(waitpid(m_nChild, nullptr, 0));
}

bool DropFileOverrides()
{
    // The sets are read first because capset replaces them whole and the other capabilities must
    // stay. Clearing the permitted set too means that, unlike with PermissionsHeld, the process
    // cannot raise these again.
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LINUX_IMMUTABLE})
    {
        const unsigned bit = 1U << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

bool MountReadOnly(const std::string& folder)
{
    // The order matters: a mount namespace of its own, then private propagation so that nothing
    // spreads to other namespaces, then a bind of the folder onto itself to make it a mount point.
    // Read-only takes a remount, since the first bind ignores that flag.
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

namespace
{

bool SetFlag(const std::string& path, int flag, bool on)
{
    // Opened for reading because an immutable file refuses to be opened for writing, while the
    // ioctl works either way. The present flags are fetched first so that the others survive the
    // change.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool set = descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | flag : flags & ~flag;
    set = set && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    if (descriptor >= 0)
        close(descriptor);
    return set;
}

} // namespace

bool SetImmutable(const std::string& path, bool immutable)
{
    return SetFlag(path, FS_IMMUTABLE_FL, immutable);
}

bool SetAppendOnly(const std::string& path, bool appendOnly)
{
    return SetFlag(path, FS_APPEND_FL, appendOnly);
}

} // namespace test
