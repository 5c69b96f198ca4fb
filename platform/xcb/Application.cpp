/*
 * Forwards application-wide operations to the objects that hold the state: EventSource for events,
 * pointer and modifiers, KeyFocus for activation and the key window, Connection for the display.
 * Connect and GetCharacterForKey open the display if need be, while Synchronize does nothing
 * without one.
 */
#include "platform/Application.h"

#include "platform/xcb/EventSource.h"
#include "platform/xcb/KeyFocus.h"
#include "platform/xcb/Keymap.h"
#include "platform/xcb/XWindow.h"

namespace platform
{

bool Application::Connect()
{
    return Connection::Get() != nullptr;
}

void Application::Disconnect()
{
    // The connection goes last, because Close deletes it and nothing before this point may be left
    // without it.
    for (XWindow* window : XWindow::GetAll())
        window->Close();
    KeyFocus::Get().Reset();
    EventSource::Get().Reset();
    Connection::Close();
}

void Application::Synchronize()
{
    if (Connection* connection = Connection::GetExisting())
        connection->GetMarker().Synchronize();
}

void Application::PostEvent(const Event& event)
{
    EventSource::Get().Post(event);
}

void Application::PostKeyPress(int keyCode, uint32_t modifiers)
{
    // Of the modifiers given, only Shift affects the character, but both events carry them all.
    const char32_t character = GetCharacterForKey(keyCode, modifiers & kModifierShift);
    for (const EventType type : {EventType::KeyDown, EventType::KeyUp})
        PostEvent({.type = type, .modifiers = modifiers, .keyCode = keyCode, .character = character});
}

void Application::SetEventFilter(EventFilter* filter)
{
    EventSource::Get().SetFilter(filter);
}

uint32_t Application::GetCurrentModifiers()
{
    return EventSource::Get().GetCurrentModifiers();
}

bool Application::IsActive()
{
    return KeyFocus::Get().IsActive();
}

void Application::Activate()
{
    KeyFocus::Get().Activate();
}

Window* Application::GetKeyWindow()
{
    XWindow* key = KeyFocus::Get().GetKeyWindow();
    return key ? &key->m_Window : nullptr;
}

Point Application::GetMouseLocation()
{
    return EventSource::Get().GetPointer().location;
}

uint32_t Application::GetPressedMouseButtons()
{
    return EventSource::Get().GetPointer().buttons;
}

char32_t Application::GetCharacterForKey(int keyCode, bool shift)
{
    Connection* connection = Connection::Get();
    if (!connection)
        return Keymap::GetStandardCharacter(keyCode, shift);

    // While the command key is held, a character beyond Latin gives way to the standard one, so
    // that shortcuts work on other layouts: Cyrillic U+0441 is replaced, U+00E9 is kept.
    constexpr char32_t kLastLatin = 0x24F;
    const char32_t character = connection->GetKeymap().GetCharacter(keyCode, shift);
    const bool isShortcut = GetCurrentModifiers() & kModifierCommand;
    return isShortcut && character > kLastLatin ? Keymap::GetStandardCharacter(keyCode, shift) : character;
}

} // namespace platform
