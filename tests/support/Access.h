#pragma once

#include <functional>
#include <string>

namespace test
{

// Runs the work in a child process and gives the text that it answers there, or "ended by signal N" or "exited with
// N" when the child ended otherwise than by answering. Whatever the work changes in its own process stays there.
std::string InChild(const std::function<std::string()>& work);

// In the process that calls them: the superuser is held to the permissions of files as their owner is; the process
// sees the folder mounted without write access, where no other process does. False when the system refuses.
bool DropFileOverrides();
bool MountReadOnly(const std::string& folder);

// The mark that lets nobody change the file, set or taken away. False when the system refuses.
bool SetImmutable(const std::string& path, bool immutable);

} // namespace test
