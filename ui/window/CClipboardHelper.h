#pragma once

#include "core/services/NativeWindow.h"

class KXString;

// Plain text to and from the clipboard. The window is never used.
class CClipboardHelper
{
public:
    static constexpr int kMaxCharacters = 0x1000000 / 4;

    // A longer text is refused and changes nothing. An appended text follows the present one on a line of its own.
    static bool StringToClipboard(const KXString& text, NSWindow* window, bool append);
    static bool StringFromClipboard(KXString& text, NSWindow* window);

    // These formats are not stored: all answer false, though HTMLToClipboard clears the clipboard unless it appends.
    static bool HTMLToClipboard(const KXString& html, NSWindow* window, bool append);
    static bool HTMLFromClipboard(KXString& html, NSWindow* window);
    static bool AddANSIToClipboard(const KXString& text, int format);
};
