/*
 * Walks entry names one component at a time from an open root folder, so that no step below it
 * follows a symbolic link. The Make methods start from a Place: the open parent folder, the last
 * component and the depth of that parent. Locate finds it, and Vacate also clears the name for a
 * new file or link. The system calls then work relative to the open parent, so its path is not
 * resolved a second time.
 */
#include "host/tools/ConfinedFolder.h"

#include "host/tools/Folders.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace
{

constexpr mode_t kFolderMode = 0755;
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Without the empty ones and ".".
std::vector<std::string> GetComponents(const std::string& path)
{
    std::vector<std::string> components;
    // "a//./b/" gives "a" and "b".
    for (size_t start = 0; start < path.size();)
    {
        const size_t end = std::min(path.find('/', start), path.size());
        if (std::string component = path.substr(start, end - start); !component.empty() && component != ".")
            components.push_back(std::move(component));
        start = end + 1;
    }
    return components;
}

// ".." is allowed only in front: behind a name it could step out of another link.
bool GetClimbsAtMost(const std::string& path, int levels)
{
    // With one level "../x" passes, while "../../x", "a/../x" and "/x" do not.
    const std::vector<std::string> components = GetComponents(path);
    const auto firstName =
        std::find_if(components.begin(), components.end(), [](const std::string& name) { return name != ".."; });
    return !path.starts_with('/') && firstName - components.begin() <= levels &&
           std::find(firstName, components.end(), "..") == components.end();
}

Descriptor Enter(const Descriptor& folder, const std::string& name)
{
    // The result is ignored because the folder may exist already. The open decides, and it fails
    // if a link or a file has that name.
    mkdirat(folder.Get(), name.c_str(), kFolderMode);
    return Descriptor(openat(folder.Get(), name.c_str(), kOpenFolder | O_NOFOLLOW));
}

} // namespace

ConfinedFolder::ConfinedFolder(const std::string& path)
{
    MakeFolders(path, kFolderMode);
    m_Root = Descriptor(open(path.c_str(), kOpenFolder));
}

ConfinedFolder::Place ConfinedFolder::Locate(const std::string& name) const
{
    Place place;
    if (!GetClimbsAtMost(name, 0))
        return place;

    // Opens the root anew, since a Place closes its own descriptor and m_Root must stay open for
    // the next entry.
    place.folder = Enter(m_Root, ".");
    const std::vector<std::string> components = GetComponents(name);
    // A name such as "." or "" means the root itself, with the defaults of Place.
    if (components.empty())
        return place;

    place.name = components.back();
    // "a/b/c" gives the name "c", depth 2 and the open folder "a/b". A step that fails ends the
    // loop without a folder.
    place.depth = static_cast<int>(components.size()) - 1;
    for (int level = 0; level < place.depth && place.folder; ++level)
        place.folder = Enter(place.folder, components[level]);
    return place;
}

ConfinedFolder::Place ConfinedFolder::Vacate(const std::string& name) const
{
    Place place = Locate(name);
    // Without flags this removes a file or a link, but no folder; one in the way stays and makes
    // the caller's creation fail.
    if (place.folder)
        unlinkat(place.folder.Get(), place.name.c_str(), 0);
    return place;
}

bool ConfinedFolder::MakeFolder(const std::string& name) const
{
    const Place place = Locate(name);
    return place.folder && Enter(place.folder, place.name);
}

Descriptor ConfinedFolder::MakeFile(const std::string& name, mode_t mode) const
{
    const Place place = Vacate(name);
    if (!place.folder)
        return Descriptor();
    return Descriptor(openat(place.folder.Get(), place.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
}

bool ConfinedFolder::MakeSymbolicLink(const std::string& name, const std::string& target) const
{
    const Place place = Vacate(name);
    // Depth counts real folders, as Locate passes through no links: a link at "a/b/c" may point to
    // "../../x", but not to "../../../x".
    return place.folder && GetClimbsAtMost(target, place.depth) &&
           symlinkat(target.c_str(), place.folder.Get(), place.name.c_str()) == 0;
}

bool ConfinedFolder::MakeHardLink(const std::string& name, const std::string& existingFile) const
{
    // A second name for a symbolic link would move it, and with it the place it leads to.
    const Place source = Locate(existingFile);
    struct stat status = {};
    if (!source.folder || fstatat(source.folder.Get(), source.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode))
        return false;

    const Place place = Vacate(name);
    return place.folder &&
           linkat(source.folder.Get(), source.name.c_str(), place.folder.Get(), place.name.c_str(), 0) == 0;
}
