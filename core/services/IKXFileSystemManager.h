#pragma once

class IKXFileSystemManager
{
public:
    // Asks for an answer that is not from a cache.
    static constexpr int kUncached = 2;

    // True for anything but a folder; links are followed.
    virtual bool FileExists(const wchar_t* path, int flags) = 0;

    // A last component that holds a "*" is a search pattern, and the answer is about the folder it searches.
    virtual bool DirectoryExists(const wchar_t* path, int flags) = 0;

    // Whether the missing folders of the path could be made: the deepest part of it that exists is a folder.
    virtual bool CheckPath(const wchar_t* path, int flags) = 0;

protected:
    ~IKXFileSystemManager() = default;
};
