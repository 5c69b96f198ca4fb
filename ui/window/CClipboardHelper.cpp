#include "ui/window/CClipboardHelper.h"

#include "core/text/KXString.h"
#include "platform/Pasteboard.h"

using platform::Clipboard;

bool CClipboardHelper::StringToClipboard(const KXString& text, NSWindow*, bool append)
{
    if (text.GetLength() > kMaxCharacters)
        return false;
    const std::optional<std::string> present = append ? Clipboard::GetText() : std::nullopt;
    return Clipboard::SetText(present ? *present + '\n' + text.ToUTF8() : text.ToUTF8());
}

bool CClipboardHelper::StringFromClipboard(KXString& text, NSWindow*)
{
    const std::optional<std::string> present = Clipboard::GetText();
    text.FromStringApple(present ? *present : std::string_view());
    return present.has_value();
}

bool CClipboardHelper::HTMLToClipboard(const KXString&, NSWindow*, bool append)
{
    if (!append)
        Clipboard::Clear();
    return false;
}

bool CClipboardHelper::HTMLFromClipboard(KXString& html, NSWindow*)
{
    html.Empty();
    return false;
}

bool CClipboardHelper::AddANSIToClipboard(const KXString&, int)
{
    return false;
}
