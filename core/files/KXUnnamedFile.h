#pragma once

#include "core/text/KXString.h"

#include <functional>
#include <string_view>
#include <sys/types.h>

// A new file in a folder that nobody sees until it is given a name, so that a process that ends before then, killed
// say, leaves nothing behind. Where the folder's volume has no such files, it has its name from the start. Either way
// it is the user's alone until it takes the place of a file, whose access it then takes, and it is locked while it
// lives, so that a later one in that folder can tell a copy that an ended process left, known by its name, from one
// that is still being written, and removes only the former.
class KXUnnamedFile
{
public:
    // Answers the next name to try; a name that is taken is followed by another one.
    using NameMaker = std::function<KXString()>;
    // The id of the process whose copy has the name, exactly as the name maker makes it, or 0 for any other name.
    using NameReader = std::function<pid_t(std::string_view name)>;

    // With the short name of a replacement copy, `.orvane-replace-PID-N`, where it needs one.
    explicit KXUnnamedFile(const KXString& folder);
    // Removes the copies that the reader knows by their name, as RemoveLeftCopies does, before it makes its own.
    KXUnnamedFile(const KXString& folder, NameMaker makeName, NameReader readName = {});
    // Removes the name that it has, unless that took the place of a file or leads to another one by now.
    ~KXUnnamedFile();
    KXUnnamedFile(const KXUnnamedFile&) = delete;
    KXUnnamedFile& operator=(const KXUnnamedFile&) = delete;

    // False with errno telling why, such as a folder that takes no new file.
    bool GetIsOpen() const { return m_nDescriptor >= 0; }
    int GetDescriptor() const { return m_nDescriptor; }
    // Opens the file, also while it has no name.
    KXString GetPath() const;
    // The file's name, given now where it has none yet: one that nothing else had. Empty with errno telling why not.
    KXString GiveName();
    // True when what was written reached the file. Ends the lock, so it comes once the file has taken its place.
    bool Close();

    // Removes from the folder the copies that other processes left, killed say: the replacement copies, or those whose
    // names the reader knows. Only regular files of the user's own with one name, as this class makes them, and locked
    // by nobody go; a file that only looks like one stays. Each is judged and removed through the opened folder.
    static void RemoveLeftCopies(const KXString& folder);
    static void RemoveLeftCopies(const KXString& folder, const NameReader& readName);

    // The decimal number at the front of the text, as a format writes one, which it then leaves behind: no sign, no
    // leading zero and no more than `largest`. -1, and the text as it was, where there is none. For name readers.
    static long long ReadNumber(std::string_view& text, long long largest);

private:
    // The lock that a copy's maker holds while the copy lives, and that its remover takes before it removes it. False,
    // with errno telling why, where another holds it (EWOULDBLOCK) or where the file system takes no lock, which
    // leaves nobody to tell a live copy from a left one.
    static bool TakeLock(int descriptor);
    bool OpenNamed();

    NameMaker m_MakeName;
    int m_nDescriptor = -1;
    KXString m_strName;
    dev_t m_nDevice = 0;
    ino_t m_nInode = 0;
};
