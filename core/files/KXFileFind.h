#pragma once

#include "core/containers/KXStringArray.h"
#include "core/files/KXFileInfo.h"

// The entries of one folder that match a pattern, in sorted order. The only wildcard is "*", and only after the last
// "/"; it does not match a leading ".". A pattern that ends with "/" matches the whole folder.
class KXFileFind
{
public:
    explicit KXFileFind(const KXString& pattern) { Open(pattern); }

    void Open(KXString pattern);
    bool GetIsOpen() const { return m_bOpen; }

    // False after the last match. `info` is not valid for an entry that has vanished or is a dangling link.
    bool Next(KXFileInfo& info);
    // The path of the match that Next reported last, which an info that is not valid has forgotten.
    const KXString& GetPath() const { return m_aryMatches[m_nNext - 1]; }

private:
    bool m_bOpen = false;
    int m_nNext = 0;
    KXStringArray m_aryMatches;
};
