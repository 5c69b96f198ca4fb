/*
 * Works out the current user's settings and data folders from the environment or the home folder,
 * and makes or tests folders. The paths are computed anew on each call, and asking for one makes
 * nothing on disk.
 */
#include "host/tools/Folders.h"

#include "core/files/KXFileSystem.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Empty unless the variable holds an absolute path.
std::string GetPathVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : "";
}

std::string GetHome()
{
    if (std::string home = GetPathVariable("HOME"); !home.empty())
        return home;

    passwd user{};
    passwd* found = nullptr;
    char texts[4096];
    getpwuid_r(geteuid(), &user, texts, sizeof(texts), &found);
    // The entry's strings lie in the local buffer, so the folder is copied into the result before
    // that goes.
    return found ? found->pw_dir : "";
}

std::string GetProductFolder(const char* variable, const char* belowHome)
{
    const std::string base = GetPathVariable(variable);
    // With the variable set to "/d" this gives "/d/orvane/"; without it, for the home "/home/me"
    // and "/.config", "/home/me/.config/orvane/".
    return (base.empty() ? GetHome() + belowHome : base) + "/orvane/";
}

} // namespace

std::string GetSettingsFolder()
{
    return GetProductFolder("XDG_CONFIG_HOME", "/.config");
}

std::string GetDataFolder()
{
    return GetProductFolder("XDG_DATA_HOME", "/.local/share");
}

bool MakeFolders(const std::string& path, mode_t mode)
{
    return KXFileSystem::MakeFolders(path, mode);
}

bool GetIsFolder(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
