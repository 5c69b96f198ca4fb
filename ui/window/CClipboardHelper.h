#pragma once

#include "core/services/NativeWindow.h"

class KXString;

// Text to and from the clipboard: plain, and HTML beside it. The window is never used.
class CClipboardHelper
{
public:
    static constexpr int kMaxCharacters = 0x1000000 / 4;

    // A text that would make the clipboard hold more is refused and changes nothing. An appended text is held after
    // what is there, which is what a reader of plain text still gets.
    static bool StringToClipboard(const KXString& text, NSWindow* window, bool append);
    static bool StringFromClipboard(KXString& text, NSWindow* window);

    // Unless it appends, the HTML is all that the clipboard then holds.
    static bool HTMLToClipboard(const KXString& html, NSWindow* window, bool append);
    static bool HTMLFromClipboard(KXString& html, NSWindow* window);
    // Not stored: it answers false.
    static bool AddANSIToClipboard(const KXString& text, int format);
};
