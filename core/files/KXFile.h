#pragma once

#include "core/files/KXFilename.h"

// One open file, unbuffered. A failure leaves its reason in errno.
class KXFile
{
public:
    enum AccessModes : unsigned
    {
        AccessRead = 1,
        AccessWrite = 2,
        AccessReadWrite = 3,
    };

    // What others may do. A writer that does not share writing holds an advisory lock against other processes.
    enum ShareModes : unsigned
    {
        ShareNone = 0,
        ShareRead = 1,
        ShareWrite = 2,
        ShareReadWrite = 3,
    };

    enum CreationModes : int
    {
        CreateAlways,
        CreateNew,
        OpenAlways,
        OpenExisting,
        TruncateExisting,
    };

    enum SeekMethods : unsigned
    {
        SeekBegin,
        SeekCurrent,
        SeekEnd,
    };

    // Neither constructor opens the file.
    KXFile() = default;
    KXFile(const KXFilename& name, unsigned access, unsigned share, CreationModes creation);
    ~KXFile() { Close(); }
    KXFile(const KXFile&) = delete;
    KXFile& operator=(const KXFile&) = delete;

    bool Open();
    bool Open(const KXFilename& name, unsigned access, unsigned share, CreationModes creation);

    // False only when the system reports that written bytes were lost; the file is closed either way.
    bool Close();
    bool GetIsOpen() const { return m_nDescriptor != -1; }
    const KXFilename& GetFilename() const { return m_Filename; }

    // Takes effect at the next Open.
    void SetSequentialScan(bool sequential) { m_bSequentialScan = sequential; }

    // All three give -1 on failure. The length of a closed file is taken by its name.
    long long GetPosition() const;
    long long SetPosition(long long offset, unsigned method = SeekBegin);
    long long GetLength() const;

    // True when every byte was written.
    bool Write(const void* data, unsigned count);

    // One call of the system each, so the count may be short. A read gives 0 at the end.
    bool Write(const void* data, unsigned count, unsigned& written);
    bool Read(void* data, unsigned count, unsigned& read);

    // Waits until the device has the data.
    bool FlushFile();

private:
    bool LockAndTruncate(bool truncate);

    KXFilename m_Filename;
    unsigned m_nAccess = AccessRead;
    unsigned m_nShare = ShareReadWrite;
    CreationModes m_Creation = OpenExisting;
    bool m_bSequentialScan = false;
    int m_nDescriptor = -1;
};
