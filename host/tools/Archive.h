#pragma once

#include "core/services/IKXArchive.h"

// Unpacks folders, files and links. Why it failed goes to the log.
class Archive final : public IKXArchive
{
public:
    bool Unpack(const wchar_t* archive, const wchar_t* folder) override;
};
