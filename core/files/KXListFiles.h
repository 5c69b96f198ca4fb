#pragma once

#include "core/containers/KXStringArray.h"

#include <atomic>

class KXFileInfo;

// Lists a folder, depth first, as full paths; folders end with "/". Hidden entries are left out.
// The search runs at the first GetFiles after a setter and adds to the results held so far.
class KXListFiles
{
public:
    // An extension has no "."; without any, every file is listed.
    KXListFiles(const KXString& folder, const KXString& extension, bool recursive);

    void AddExtension(const KXString& extension);
    void SetDirectory(const KXString& folder, bool clearResults);
    void SetListFiles(bool list) { Change(m_bListFiles, list); }
    void SetListDirectories(bool list) { Change(m_bListDirectories, list); }
    void SetSkipDotDirectories(bool skip) { Change(m_bSkipDotDirectories, skip); }
    void SetExcludedModeBits(unsigned bits) { Change(m_nExcludedModeBits, bits); }
    void SetCancelFlag(const std::atomic<bool>* cancel) { Change(m_pCancel, cancel); }

    // Appends the results to `out` and gives its new count.
    int GetFiles(KXStringArray* out);
    long long GetTotalSize() const { return m_nTotalSize; }

private:
    struct Ancestor;

    template <class T>
    void Change(T& setting, T value)
    {
        setting = value;
        m_bListed = false;
    }

    void FindHelper(const KXString& folder, const Ancestor* parent);
    void FindUsingTemplate(const KXString& pattern, const Ancestor& folder);
    void AddFile(const KXString& path, long long size);

    bool m_bListed = false;
    KXString m_strDirectory;
    KXStringArray m_aryExtensions;
    unsigned m_nExcludedModeBits = 0;
    bool m_bRecursive;
    bool m_bListDirectories = false;
    bool m_bListFiles = true;
    bool m_bSkipDotDirectories = false;
    const std::atomic<bool>* m_pCancel = nullptr;
    KXStringArray m_aryResults;
    long long m_nTotalSize = 0;
};
