/*
 * Gives tests folders and volumes that clean up after themselves, and helpers to read, write and
 * list files. ExfatVolume keeps both its image and its mount point in a TempFolder, which as a
 * member is removed only after the destructor has unmounted the volume. Constructors and file
 * functions throw on failure, whereas removing a folder ignores errors.
 */
#include "tests/support/Files.h"

#include "tests/support/Process.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>

namespace fs = std::filesystem;

namespace test
{

TempFolder::TempFolder(const std::string& parent)
    : m_strPath((parent.empty() ? fs::temp_directory_path() : fs::path(parent)) / "orvane-test-XXXXXX")
{
    // mkdtemp writes the unique name over the six X's, in the string itself.
    if (!mkdtemp(m_strPath.data()))
        throw std::runtime_error("cannot make " + m_strPath);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::remove_all(m_strPath, ignored);
}

std::vector<std::string> TempFolder::List() const
{
    return ListFolder(m_strPath);
}

ExfatVolume::ExfatVolume(uid_t owner)
{
    const std::string image = m_Files / "exfat.img";
    fs::create_directory(m_strPath);
    WriteFile(image, "");
    // Sets the length to 64 MiB without writing that much.
    fs::resize_file(image, kBytes);
    Output({"mkfs.exfat", image});
    m_strDevice = Output({"losetup", "--find", "--show", image});
    while (!m_strDevice.empty() && m_strDevice.back() == '\n')
        m_strDevice.pop_back();
    try
    {
        const std::string ids = std::to_string(owner);
        Output({"mount.exfat-fuse", "-o", "uid=" + ids + ",gid=" + ids, m_strDevice, m_strPath});
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the loop device
        // is released here.
        Run({"losetup", "--detach", m_strDevice});
        throw;
    }
}

ExfatVolume::~ExfatVolume()
{
    // The device can only be let go once nothing is mounted from it.
    Run({"umount", m_strPath});
    Run({"losetup", "--detach", m_strDevice});
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    // A bare name such as "a.txt" has no parent path until it is made absolute.
    fs::create_directories(fs::absolute(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    // Flushed here because the stream's destructor would swallow a late error.
    if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush())
        throw std::runtime_error("cannot write " + path);
}

void WaitForLaterChangeTime(const std::string& path)
{
    const auto changed = [](const std::string& file) {
        struct stat status = {};
        if (stat(file.c_str(), &status) != 0)
            throw std::runtime_error("cannot look at " + file);
        return std::pair(status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
    };
    const auto before = changed(path);
    // Lies in the same folder, so its times come from the same clock as the file's.
    const std::string probe = path + ".tick";
    for (bool later = false; !later;)
    {
        WriteFile(probe, "tick");
        later = changed(probe) > before;
        fs::remove(probe);
    }
}

std::vector<std::string> ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

bool Exists(const std::string& path)
{
    // Does not follow links, so a link that leads nowhere exists too.
    return fs::exists(fs::symlink_status(path));
}

std::string BuiltPath(std::string_view name)
{
    return ORVANE_BIN_DIR "/" + std::string(name);
}

std::string SourcePath(std::string_view name)
{
    return ORVANE_SOURCE_DIR "/" + std::string(name);
}

} // namespace test
