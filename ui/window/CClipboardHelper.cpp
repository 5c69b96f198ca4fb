/*
 * Moves plain text and HTML between KXString and the platform clipboard as UTF-8. A write builds
 * the complete new contents first, on top of the present ones if it appends, and hands them over
 * in a single Set.
 */
#include "ui/window/CClipboardHelper.h"

#include "core/text/KXString.h"
#include "platform/Pasteboard.h"

#include <algorithm>

using platform::Clipboard;
using platform::ClipboardContents;

namespace
{

size_t CountCharacters(std::string_view utf8)
{
    // Follower bytes have the form 10xxxxxx and are skipped, so "é", which is C3 A9, counts as one
    // character.
    constexpr unsigned char kFollowerMask = 0xC0, kFollower = 0x80;
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char byte) { return (static_cast<unsigned char>(byte) & kFollowerMask) != kFollower; });
}

// Unless it appends, a write starts from nothing.
ClipboardContents StartFrom(bool append)
{
    return append ? Clipboard::Get() : ClipboardContents();
}

} // namespace

bool CClipboardHelper::StringToClipboard(const KXString& text, NSWindow*, bool append)
{
    if (text.GetLength() > kMaxCharacters)
        return false;
    ClipboardContents contents = StartFrom(append);
    contents.texts.push_back(text.ToUTF8());
    // The limit applies to all texts together, the kept ones included, and is checked before Set
    // so that a refusal leaves the clipboard alone.
    size_t held = 0;
    for (const std::string& each : contents.texts)
        held += CountCharacters(each);
    return held <= kMaxCharacters && Clipboard::Set(std::move(contents));
}

bool CClipboardHelper::StringFromClipboard(KXString& text, NSWindow*)
{
    const std::optional<std::string> present = Clipboard::GetText();
    // With no text present the result is emptied, not left as it was, and the answer is false.
    text.FromStringApple(present ? *present : std::string_view());
    return present.has_value();
}

bool CClipboardHelper::HTMLToClipboard(const KXString& html, NSWindow*, bool append)
{
    ClipboardContents contents = StartFrom(append);
    // There is one HTML slot: appending keeps the plain texts but replaces earlier HTML.
    contents.html = html.ToUTF8();
    return Clipboard::Set(std::move(contents));
}

bool CClipboardHelper::HTMLFromClipboard(KXString& html, NSWindow*)
{
    const std::optional<std::string> present = Clipboard::GetHtml();
    html.FromStringApple(present ? *present : std::string_view());
    return present.has_value();
}

bool CClipboardHelper::AddANSIToClipboard(const KXString&, int)
{
    return false;
}
