#pragma once

#include "platform/Export.h"

#include <optional>
#include <string>
#include <vector>

namespace platform
{

// What a drag carries, in UTF-8.
struct Pasteboard
{
    std::vector<std::string> fileNames;
    std::string url;
    std::string text;
};

// The text that programs share by copying and pasting, in UTF-8. Others are served while the run loop runs.
class PLATFORM_API Clipboard
{
public:
    Clipboard() = delete;

    // False without a display.
    static bool SetText(std::string text);
    static void Clear();
    // Waits for the program that holds the text, and gives up on one that has stopped answering.
    static std::optional<std::string> GetText();
};

} // namespace platform
