#pragma once

#include "core/services/IKXFileSystemManager.h"

// Always asks the system, so no flag changes an answer.
class FileSystemManager final : public IKXFileSystemManager
{
public:
    bool FileExists(const wchar_t* path, int flags) override;
    bool DirectoryExists(const wchar_t* path, int flags) override;
    bool CheckPath(const wchar_t* path, int flags) override;
};
