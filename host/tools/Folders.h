#pragma once

#include <string>
#include <sys/types.h>

// The product's folders of the current user, with a trailing "/". They need not exist.
std::string GetSettingsFolder();
std::string GetDataFolder();

constexpr mode_t kUserOnlyFolderMode = 0700;

// Makes the folder and its missing parents, by default for the user alone. True when it exists afterwards.
bool MakeFolders(const std::string& path, mode_t mode = kUserOnlyFolderMode);

bool GetIsFolder(const std::string& path);
