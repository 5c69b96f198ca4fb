#pragma once

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace test
{

// What a file that is replaced keeps: a mode that no new file has, a user's extended attribute, and where the process
// may give them, another owner and group and a trusted attribute.
constexpr mode_t kGivenMode = 0604;
constexpr uid_t kGivenOwner = 4321;
constexpr gid_t kGivenGroup = 4322;

inline void GiveAccess(const std::string& path)
{
    ASSERT_EQ(setxattr(path.c_str(), "user.comment", "kept", 4, 0), 0);
    if (geteuid() == 0)
    {
        ASSERT_EQ(setxattr(path.c_str(), "trusted.note", "also", 4, 0), 0);
        ASSERT_EQ(chown(path.c_str(), kGivenOwner, kGivenGroup), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), kGivenMode), 0);
}

inline std::string GetAttribute(const std::string& path, const char* name)
{
    char value[64] = {};
    const ssize_t bytes = getxattr(path.c_str(), name, value, sizeof(value));
    return bytes < 0 ? "(none)" : std::string(value, static_cast<size_t>(bytes));
}

inline void ExpectAccessGiven(const std::string& path)
{
    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & ALLPERMS, kGivenMode);
    EXPECT_EQ(GetAttribute(path, "user.comment"), "kept");
    if (geteuid() == 0)
    {
        EXPECT_EQ(status.st_uid, kGivenOwner);
        EXPECT_EQ(status.st_gid, kGivenGroup);
        EXPECT_EQ(GetAttribute(path, "trusted.note"), "also");
    }
}

// Another user's file, nobody's and open to all, that stands beside one of ours.
constexpr uid_t kOtherUser = 65534;
constexpr mode_t kOtherUsersMode = 0666;

// Once another user has swapped the names of two files back and forth while a save ran: the one holding `change`, if
// any, is the saved file with the access of the file that was read; the other user's still has `theirs` and is theirs;
// the file left as it was has `original` and its access.
inline void ExpectEachFileKeptItsAccess(const std::vector<std::string>& paths, const std::string& change, bool saved,
                                        const std::string& theirs, const std::string& original)
{
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        std::ostringstream read;
        read << std::ifstream(path, std::ios::binary).rdbuf();
        const std::string bytes = read.str();
        if (bytes.find(change) != std::string::npos)
        {
            EXPECT_TRUE(saved);
            ExpectAccessGiven(path);
        }
        else if (bytes == theirs)
        {
            struct stat status = {};
            ASSERT_EQ(stat(path.c_str(), &status), 0);
            EXPECT_EQ(status.st_uid, kOtherUser);
            EXPECT_EQ(status.st_mode & ALLPERMS, kOtherUsersMode);
        }
        else
        {
            EXPECT_TRUE(bytes == original);
            ExpectAccessGiven(path);
        }
    }
}

} // namespace test
