#pragma once

#include "core/text/KXString.h"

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
    bool m_bValid = false;
    struct stat m_Status = {};
};

// Why this process may not write the file, as the system's own access check says, in words that end in "so it is left
// as it is."; empty when it may.
KXString GetWriteRefusal(const KXString& path);

// Whether a file of this many bytes stays within the largest file size that this process may write. A write past it
// would end a process that leaves the signal for it at its default.
bool GetIsWithinFileSizeLimit(long long bytes);
