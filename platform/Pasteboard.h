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

// What the clipboard holds, in UTF-8. Other programs see the first text, and the formatted text beside it.
struct ClipboardContents
{
    std::vector<std::string> texts;
    // HTML.
    std::optional<std::string> html;
};

// What programs share by copying and pasting. Others are served while the run loop runs.
class PLATFORM_API Clipboard
{
public:
    Clipboard() = delete;

    // False without a display.
    static bool Set(ClipboardContents contents);
    static bool SetText(std::string text);
    static void Clear();
    // These wait for the program that holds the clipboard. One that has stopped answering is asked nothing more until
    // it answers at last or another program takes the clipboard.
    static ClipboardContents Get();
    static std::optional<std::string> GetText();
    static std::optional<std::string> GetHtml();
};

} // namespace platform
