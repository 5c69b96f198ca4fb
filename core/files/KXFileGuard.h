#pragma once

#include "core/text/KXString.h"

#include <chrono>
#include <sys/stat.h>

// What a save asks of a file before it writes it: whether its name still leads to the file that was read, as that was
// read, whether this process may write it, and whether it may grow that far.

// Which file a name leads to, links followed, and its size, modification time and time of its last change of status
// when it was looked at.
class KXFileIdentity
{
public:
    // The words of a save that finds another file, or the same file changed.
    static constexpr const wchar_t* kChangedElsewhere =
        L"Another program has changed the file since it was opened, so it is left as it is.";

    // Matches nothing.
    KXFileIdentity() = default;
    // Looks at the file now; one that cannot be looked at matches nothing.
    explicit KXFileIdentity(const KXString& path);

    bool GetIsValid() const { return m_bValid; }
    // The same file, though it may have changed.
    bool GetIsSameFile(const KXFileIdentity& other) const;
    // The same file, as it was.
    bool operator==(const KXFileIdentity& other) const;

private:
    friend class KXFileSaveLock;

    // The open file, as it is now.
    static KXFileIdentity s_OfDescriptor(int descriptor);

    bool m_bValid = false;
    struct stat m_Status = {};
};

// A save's hold on the file that it read, from before its last read of it to its replace or its last write in place.
// The saves of one file take turns under it, whichever process or object makes them, and each then finds whether the
// one before it changed the file. The lock belongs to the open file: a process that ends, killed too, holds none, and a
// file that a save replaced leaves its waiters holding the old one, which the name no longer leads to. A program that
// takes no such lock is seen only up to the last check, which comes immediately before the rename.
class KXFileSaveLock
{
public:
    enum class Match
    {
        AsRead,
        // A file that the saving object made, which grows by its own writes: only where the name leads counts.
        SameFile,
    };

    // The words of a save that gave up waiting for another's hold on the file.
    static constexpr const wchar_t* kHeldElsewhere = L"Another program holds the file, so it is left as it is.";
    // Long enough for another save of ours to finish, and short enough for a user to wait for; a program that took a
    // lock on the file and keeps it, stopped say, or one that may only read the file, holds a save no longer.
    static constexpr auto kLongestWait = std::chrono::seconds(5);

    // Waits until no other save holds the file that the path leads to through links, then holds it, or gives up after
    // the longest wait. On a volume that keeps no locks it holds the file all the same, but nothing takes turns.
    KXFileSaveLock(const KXString& path, const KXFileIdentity& read, Match match = Match::AsRead);
    ~KXFileSaveLock();
    KXFileSaveLock(const KXFileSaveLock&) = delete;
    KXFileSaveLock& operator=(const KXFileSaveLock&) = delete;

    // The file that the path led to through links when the lock was taken: the one that a replace replaces. Empty
    // for a loop of links.
    const KXString& GetTarget() const { return m_strTarget; }
    // Open on the target as it was then, or -1 with errno telling why not.
    int GetDescriptor() const { return m_nDescriptor; }
    // Whether another held the file for all of the longest wait: this holds nothing, and the save must not go on.
    bool GetIsHeldElsewhere() const { return m_bHeldElsewhere; }
    // Whether the target is still the held file, itself and no link to it, and that is as it was read.
    bool GetIsAsRead() const;
    // Where a save in place left the held file looking as it was read, as a volume whose clock is coarse may, waits
    // for the clock to move on and gives the file the later time: the next save of it sees the change by that alone.
    void MarkChanged() const;

private:
    const KXFileIdentity m_Read;
    const Match m_Match;
    const KXString m_strTarget;
    int m_nDescriptor = -1;
    bool m_bHeldElsewhere = false;
};

// Opens what the path names, itself and no link: for reading where it is a regular file that the process may read, and
// otherwise only as a place, which does nothing to it. So a FIFO or a device that another put in a file's place is
// neither opened nor acted on. -1 with errno telling why not.
int OpenInPlace(const KXString& path);

// Why this process may not write the file, as the system's own access check says, in words that end in "so it is left
// as it is."; empty when it may.
KXString GetWriteRefusal(const KXString& path);

// The words for a write that failed for want of room or past the file size limit, or empty for another cause.
KXString GetWriteFailureCause(int error);

// Whether a file of this many bytes stays within the largest file size that this process may write. A write past it
// would end a process that leaves the signal for it at its default.
bool GetIsWithinFileSizeLimit(long long bytes);
