#pragma once

#include "host/tools/Descriptor.h"

#include <string>
#include <sys/types.h>

// Makes entries below one folder from names that nobody vouches for. An absolute name, "..", a path through a symbolic
// link and a link that leads outside are all refused. Missing folders are made, and a file in the way is replaced.
class ConfinedFolder
{
public:
    explicit ConfinedFolder(const std::string& path);

    bool MakeFolder(const std::string& name) const;
    Descriptor MakeFile(const std::string& name, mode_t mode) const;
    bool MakeSymbolicLink(const std::string& name, const std::string& target) const;
    bool MakeHardLink(const std::string& name, const std::string& existingFile) const;

private:
    struct Place
    {
        Descriptor folder; // None when the name is refused.
        std::string name = ".";
        int depth = 0;
    };

    Place Locate(const std::string& name) const;
    Place Vacate(const std::string& name) const;

    Descriptor m_Root;
};
