#pragma once

#include "platform/xcb/Connection.h"

#include <bitset>
#include <xkbcommon/xkbcommon-compose.h>

namespace platform
{

// Turns the server's keys into key codes and characters, following its changes of layout.
class Keymap
{
public:
    explicit Keymap(Connection& connection);

    static uint32_t ModifiersFromState(uint16_t state);
    // The character of a key on a US keyboard, which is also the fixed one of a key that is the same on every layout.
    static char32_t GetStandardCharacter(int keyCode, bool shift);

    // True when the event was about the layout.
    bool HandleEvent(const xcb_generic_event_t& event);
    // Nothing for a modifier, or for a dead key that is waiting for its letter.
    std::optional<Event> Translate(const xcb_key_press_event_t& key);
    char32_t GetCharacter(int keyCode, bool shift);
    // Releases are not seen while another program has the keyboard.
    void ForgetHeldKeys() { m_HeldKeys.reset(); }

private:
    template <class T>
    using Owned = std::unique_ptr<T, void (*)(T*)>;

    xkb_keysym_t GetSymbol(xcb_keycode_t place, uint32_t modifiers, uint32_t group);
    xkb_keysym_t Compose(xkb_keysym_t symbol);

    Connection& m_Connection;
    uint8_t m_nEventType = 0;
    Owned<xkb_context> m_pContext;
    Owned<xkb_state> m_pState = {nullptr, xkb_state_unref};
    Owned<xkb_compose_state> m_pCompose = {nullptr, xkb_compose_state_unref};
    bool m_bComposeLoaded = false;
    static constexpr size_t kKeyPlaces = 256; // A key's place is one byte.
    std::bitset<kKeyPlaces> m_HeldKeys;
};

} // namespace platform
