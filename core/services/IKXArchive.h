#pragma once

class IKXArchive
{
public:
    virtual ~IKXArchive() = default;

    // Unpacks a zip or a (compressed) tar file into the folder, making it when it is missing.
    // Stops with false at damaged data, and at an entry that would land or lead outside the folder.
    virtual bool Unpack(const wchar_t* archive, const wchar_t* folder) = 0;
};
