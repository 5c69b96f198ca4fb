#pragma once

#include "core/files/KXDateTime.h"
#include "core/files/KXFilename.h"

#include <sys/stat.h>

// What the system tells about a file or folder, links followed. Its name keeps the case of the extension.
class KXFileInfo
{
public:
    KXFileInfo() = default;
    explicit KXFileInfo(const KXFilename& name) { Set(name, nullptr); }

    // Asks the system when no status is given. The result is GetIsValid.
    bool Set(const KXFilename& name, const struct stat* status);

    bool GetIsValid() const { return m_bValid; }
    bool GetIsDirectory() const { return S_ISDIR(m_Status.st_mode); }
    bool GetIsSameFile(const KXFileInfo& other) const;
    // Whether two statuses are of one file: the same device and inode.
    static bool s_GetIsSameFile(const struct stat& one, const struct stat& other);
    const struct stat& GetStatus() const { return m_Status; }

    // Empty when not valid; a folder's ends with "/".
    const KXFilename& GetFullName() const { return m_Filename; }

    // The entry's own name, and its whole path, both without a trailing separator.
    KXString GetFileName() const;
    KXString GetFilePath() const;
    long long GetFileSize() const { return m_bValid ? m_Status.st_size : -1; }

    // In local time; the null date for a missing file.
    static KXDateTime GetLastWriteTime(const KXFilename& name);

private:
    bool m_bValid = false;
    KXFilename m_Filename;
    struct stat m_Status = {};
};
