#pragma once

#include "core/text/KXString.h"

// A file in a folder that has no name until it is given one, so that a process that ends before then, killed say,
// leaves nothing behind. Not every file system has such files: GetIsOpen() then answers false. Only the user may read
// it until it takes the place of a file, whose mode it then takes.
class KXUnnamedFile
{
public:
    explicit KXUnnamedFile(const KXString& folder);
    ~KXUnnamedFile();
    KXUnnamedFile(const KXUnnamedFile&) = delete;
    KXUnnamedFile& operator=(const KXUnnamedFile&) = delete;

    bool GetIsOpen() const { return m_nDescriptor >= 0; }
    int GetDescriptor() const { return m_nDescriptor; }
    // Opens the file, also while it has no name.
    KXString GetPath() const;
    // Fails with EEXIST when the name is taken.
    bool GiveName(const KXString& path) const;
    // True when what was written reached the file.
    bool Close();

private:
    int m_nDescriptor;
};
