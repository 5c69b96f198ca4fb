#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace test
{

// A new, empty folder that is removed with everything in it.
class TempFolder
{
public:
    // In the temporary folder, or in the given one.
    explicit TempFolder(const std::string& parent = {});
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Without a trailing "/".
    const std::string& Path() const { return m_strPath; }
    std::string operator/(std::string_view name) const { return m_strPath + "/" + std::string(name); }

    // The names of its entries, sorted.
    std::vector<std::string> List() const;

private:
    std::string m_strPath;
};

// An exFAT volume of its own, through FUSE, which its folder is the top of; every file on it has the given owner.
class ExfatVolume
{
public:
    explicit ExfatVolume(uid_t owner = geteuid());
    ~ExfatVolume();
    ExfatVolume(const ExfatVolume&) = delete;
    ExfatVolume& operator=(const ExfatVolume&) = delete;

    const std::string& Path() const { return m_strPath; }

private:
    static constexpr uintmax_t kBytes = 64 << 20;
    TempFolder m_Files;
    const std::string m_strPath = m_Files / "volume";
    std::string m_strDevice;
};

// Both throw on failure, which fails the test. Writing makes the folders that are missing.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

bool Exists(const std::string& path);

// Waits until a change in the file's folder gets a later time of its last change of status than the file has, however
// coarse the clock of its volume, so that a change of the file now shows in that time.
void WaitForLaterChangeTime(const std::string& path);

// The names of a folder's entries, sorted.
std::vector<std::string> ListFolder(const std::string& path);

// A path below the folder of the built program and libraries, and one below the root of the sources.
std::string BuiltPath(std::string_view name = {});
std::string SourcePath(std::string_view name);

} // namespace test
