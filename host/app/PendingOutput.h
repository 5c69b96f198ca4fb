#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// An output file in the making. It is written in a private folder beside the file that its name leads to, so that it
// appears whole or not at all, and whatever an encoder leaves there goes with the folder. A mark in the folder makes it
// the run's, and such folders that ended runs left there go when the next one starts.
//
// The run opens the target's folder once and makes its own folder in it, and from then on reaches both only through
// what it holds open: another user who may change names beside the target may put a link in its folder's place, which
// the run then neither writes through nor removes through.
class PendingOutput
{
public:
    // Throws a Failure when the name is taken and may not be replaced.
    PendingOutput(const std::filesystem::path& target, bool replace);
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Does not exist yet, and has the target's extension: some programs choose their format by it. It leads through the
    // folder that this process holds open, and means the same in every process of its user while this one runs, so
    // that the programs that it starts reach the file by it too.
    const std::filesystem::path& GetPath() const { return m_Path; }

    // The text with GetPath's folder named as the user knows it.
    std::string Describe(std::string text) const;

    // Gives the file its name, and its size to the caller. Throws a Failure when there is no file.
    int64_t Commit(bool mayBeEmpty);

    // Removes the folder with what is left in it. The words of why it stays, or empty once it is gone.
    std::string Remove();

private:
    void CheckTarget() const;
    void ClaimAndRename(const std::string& targetName) const;
    std::filesystem::path GetFolderPath() const { return m_File.parent_path() / m_strFolderName; }

    std::filesystem::path m_Target;
    bool m_bReplace;
    std::filesystem::path m_File;
    int m_nTargetFolder = -1;
    std::string m_strFolderName;
    std::string m_strFileName;
    // Locked for as long as the folder is the run's.
    int m_nFolder = -1;
    std::filesystem::path m_Path;
};
