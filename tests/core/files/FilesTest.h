#pragma once

#include "core/files/KXFilename.h"
#include "core/text/KXCharacterHelper.h"
#include "tests/support/Files.h"
#include "tests/support/Host.h"

#include <gmock/gmock.h>

// A test with the host's libraries and a folder of its own.
class FilesTest : public testing::Test
{
protected:
    // Bytes that are no UTF-8 stay the bytes of the name.
    KXString Path(std::string_view name = {}) const
    {
        return KXString(KXCharacterHelper::DecodeFileSystemName(m_Folder / name));
    }
    std::string Read(std::string_view name) const { return test::ReadFile(m_Folder / name); }
    bool Exists(std::string_view name) const { return test::Exists(m_Folder / name); }

    KXString Write(std::string_view name, std::string_view bytes = "content") const
    {
        test::WriteFile(m_Folder / name, bytes);
        return Path(name);
    }

    test::Host m_Host;
    test::TempFolder m_Folder;
};
