#pragma once

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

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

} // namespace test
