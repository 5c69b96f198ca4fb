#pragma once

#include <cstdint>
#include <filesystem>

// An output file in the making. It is written in a private folder beside the file that its name leads to, so that it
// appears whole or not at all, and whatever an encoder leaves there goes with the folder. A mark in the folder makes it
// the run's, and such folders that ended runs left there go when the next one starts.
class PendingOutput
{
public:
    // Throws a Failure when the name is taken and may not be replaced.
    PendingOutput(const std::filesystem::path& target, bool replace);
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Does not exist yet, and has the target's extension: some programs choose their format by it.
    const std::filesystem::path& GetPath() const { return m_Path; }

    // Gives the file its name, and its size to the caller. Throws a Failure when there is no file.
    int64_t Commit(bool mayBeEmpty);

    // Removes the folder with what is left in it. The words of why it stays, or empty once it is gone.
    std::string Remove();

private:
    void CheckTarget() const;

    std::filesystem::path m_Target;
    bool m_bReplace;
    std::filesystem::path m_File;
    std::filesystem::path m_Path;
    int m_nFolderLock = -1;
};
