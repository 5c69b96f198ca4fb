/*
 * Translates key events in two ways: keys such as Return or the arrows are found by the symbol the
 * layout gives, and the others by their place on the keyboard, with the layout deciding only the
 * character. Translate gets the symbol from GetSymbol, passes presses through Compose and then
 * searches the two tables. The layout is fetched from the server when first needed, and again
 * after HandleEvent has dropped it.
 */
#include "platform/xcb/Keymap.h"

#include "platform/KeyCodes.h"

#include <algorithm>
#include <cctype>
#include <linux/input-event-codes.h>
#include <utility>
#include <xkbcommon/xkbcommon-x11.h>

// The header uses this keyword as the name of a field.
#pragma GCC diagnostic push
#ifdef __clang__
#pragma GCC diagnostic ignored "-Wkeyword-macro"
#endif
// The headers above are read before this macro exists, so their own explicit constructors keep the
// keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#pragma GCC diagnostic pop

namespace platform
{
namespace
{

// The server numbers a place by the kernel's number for it, plus this.
constexpr int kPlaceOffset = 8;
// An event's state holds the modifiers in its low byte, pointer buttons above them and the layout
// group in bits 13 and 14: 0x2001 is Shift in group 1.
constexpr int kGroupShift = 13;
constexpr uint32_t kGroupMask = 3;
constexpr uint32_t kModifierMask = 0xFF;

// Keys known by their place, since the layout decides what they type.
struct CharacterKey
{
    int code;
    int place;
    char character;
};

// clang-format off
constexpr CharacterKey kCharacterKeys[] = {
    {kKeyGrave, KEY_GRAVE, '`'}, {kKey1, KEY_1, '1'}, {kKey2, KEY_2, '2'}, {kKey3, KEY_3, '3'}, {kKey4, KEY_4, '4'},
    {kKey5, KEY_5, '5'}, {kKey6, KEY_6, '6'}, {kKey7, KEY_7, '7'}, {kKey8, KEY_8, '8'}, {kKey9, KEY_9, '9'},
    {kKey0, KEY_0, '0'}, {kKeyMinus, KEY_MINUS, '-'}, {kKeyEqual, KEY_EQUAL, '='},

    {kKeyQ, KEY_Q, 'q'}, {kKeyW, KEY_W, 'w'}, {kKeyE, KEY_E, 'e'}, {kKeyR, KEY_R, 'r'}, {kKeyT, KEY_T, 't'},
    {kKeyY, KEY_Y, 'y'}, {kKeyU, KEY_U, 'u'}, {kKeyI, KEY_I, 'i'}, {kKeyO, KEY_O, 'o'}, {kKeyP, KEY_P, 'p'},
    {kKeyLeftBracket, KEY_LEFTBRACE, '['}, {kKeyRightBracket, KEY_RIGHTBRACE, ']'},
    {kKeyBackslash, KEY_BACKSLASH, '\\'},

    {kKeyA, KEY_A, 'a'}, {kKeyS, KEY_S, 's'}, {kKeyD, KEY_D, 'd'}, {kKeyF, KEY_F, 'f'}, {kKeyG, KEY_G, 'g'},
    {kKeyH, KEY_H, 'h'}, {kKeyJ, KEY_J, 'j'}, {kKeyK, KEY_K, 'k'}, {kKeyL, KEY_L, 'l'},
    {kKeySemicolon, KEY_SEMICOLON, ';'}, {kKeyQuote, KEY_APOSTROPHE, '\''},

    {kKeySection, KEY_102ND, '<'}, {kKeyZ, KEY_Z, 'z'}, {kKeyX, KEY_X, 'x'}, {kKeyC, KEY_C, 'c'}, {kKeyV, KEY_V, 'v'},
    {kKeyB, KEY_B, 'b'}, {kKeyN, KEY_N, 'n'}, {kKeyM, KEY_M, 'm'}, {kKeyComma, KEY_COMMA, ','},
    {kKeyPeriod, KEY_DOT, '.'}, {kKeySlash, KEY_SLASH, '/'}, {kKeySpace, KEY_SPACE, ' '},

    {kKeyKeypad0, KEY_KP0, '0'}, {kKeyKeypad1, KEY_KP1, '1'}, {kKeyKeypad2, KEY_KP2, '2'}, {kKeyKeypad3, KEY_KP3, '3'},
    {kKeyKeypad4, KEY_KP4, '4'}, {kKeyKeypad5, KEY_KP5, '5'}, {kKeyKeypad6, KEY_KP6, '6'}, {kKeyKeypad7, KEY_KP7, '7'},
    {kKeyKeypad8, KEY_KP8, '8'}, {kKeyKeypad9, KEY_KP9, '9'}, {kKeyKeypadDecimal, KEY_KPDOT, '.'},
    {kKeyKeypadPlus, KEY_KPPLUS, '+'}, {kKeyKeypadMinus, KEY_KPMINUS, '-'}, {kKeyKeypadMultiply, KEY_KPASTERISK, '*'},
    {kKeyKeypadDivide, KEY_KPSLASH, '/'},
};
// clang-format on

// Keys known by their meaning, wherever the layout puts them.
struct CommandKey
{
    int code;
    char32_t character;
    xkb_keysym_t symbol;
    // A second symbol for the same key: Shift with Tab gives ISO_Left_Tab, and the keypad gives
    // the KP_ symbols while Num Lock is off.
    xkb_keysym_t otherSymbol = XKB_KEY_VoidSymbol;
};

constexpr CommandKey kCommandKeys[] = {
    {kKeyReturn, '\r', XKB_KEY_Return},
    {kKeyKeypadEnter, '\r', XKB_KEY_KP_Enter},
    {kKeyTab, '\t', XKB_KEY_Tab, XKB_KEY_ISO_Left_Tab},
    {kKeyBackspace, 0x7F, XKB_KEY_BackSpace},
    {kKeyEscape, 0x1B, XKB_KEY_Escape},
    {kKeyUp, 0xF700, XKB_KEY_Up, XKB_KEY_KP_Up},
    {kKeyDown, 0xF701, XKB_KEY_Down, XKB_KEY_KP_Down},
    {kKeyLeft, 0xF702, XKB_KEY_Left, XKB_KEY_KP_Left},
    {kKeyRight, 0xF703, XKB_KEY_Right, XKB_KEY_KP_Right},
    {kKeyF1, 0xF704, XKB_KEY_F1},
    {kKeyF2, 0xF705, XKB_KEY_F2},
    {kKeyF3, 0xF706, XKB_KEY_F3},
    {kKeyF4, 0xF707, XKB_KEY_F4},
    {kKeyF5, 0xF708, XKB_KEY_F5},
    {kKeyF6, 0xF709, XKB_KEY_F6},
    {kKeyF7, 0xF70A, XKB_KEY_F7},
    {kKeyF8, 0xF70B, XKB_KEY_F8},
    {kKeyF9, 0xF70C, XKB_KEY_F9},
    {kKeyF10, 0xF70D, XKB_KEY_F10},
    {kKeyF11, 0xF70E, XKB_KEY_F11},
    {kKeyF12, 0xF70F, XKB_KEY_F12},
    {kKeyInsert, 0xF727, XKB_KEY_Insert, XKB_KEY_KP_Insert},
    {kKeyForwardDelete, 0xF728, XKB_KEY_Delete, XKB_KEY_KP_Delete},
    {kKeyHome, 0xF729, XKB_KEY_Home, XKB_KEY_KP_Home},
    {kKeyEnd, 0xF72B, XKB_KEY_End, XKB_KEY_KP_End},
    {kKeyPageUp, 0xF72C, XKB_KEY_Page_Up, XKB_KEY_KP_Page_Up},
    {kKeyPageDown, 0xF72D, XKB_KEY_Page_Down, XKB_KEY_KP_Page_Down},
    {kKeyMenu, 0xF735, XKB_KEY_Menu},
};

template <class Key, size_t N, class Field, class Value>
const Key* Find(const Key (&keys)[N], Field field, Value value)
{
    const Key* found = std::find_if(keys, keys + N, [&](const Key& key) { return key.*field == value; });
    return found == keys + N ? nullptr : found;
}

const CommandKey* FindCommandKey(xkb_keysym_t symbol)
{
    const CommandKey* key = Find(kCommandKeys, &CommandKey::symbol, symbol);
    return key ? key : Find(kCommandKeys, &CommandKey::otherSymbol, symbol);
}

// Follows the usual precedence of the locale variables; one that is set but empty counts as unset.
const char* CharacterLocale()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    {
        if (const char* value = std::getenv(name); value && *value)
            return value;
    }
    return "C";
}

} // namespace

Keymap::Keymap(Connection& connection)
    : m_Connection(connection), m_pContext(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES), xkb_context_unref)
{
    // As long as m_nEventType is 0 there is no layout to ask: HandleEvent claims no event and
    // GetSymbol answers NoSymbol.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &m_nEventType, nullptr))
        return;

    constexpr uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    constexpr uint16_t kAllOfTheMap = 0xFF;
    xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD, kEvents, 0, kEvents, kAllOfTheMap, kAllOfTheMap,
                          nullptr);
    // Otherwise a held key would come as a release and a press for each repeat.
    constexpr uint32_t kFlag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    connection.Ask(xcb_xkb_per_client_flags, xcb_xkb_per_client_flags_reply, XCB_XKB_ID_USE_CORE_KBD, kFlag, kFlag, 0,
                   0, 0);
}

// The Control key becomes kModifierCommand and Mod4 becomes kModifierControl, so a state of 0x05,
// Shift and Control, gives kModifierShift | kModifierCommand. Bits outside the table, such as Num
// Lock and the pointer buttons, are dropped.
uint32_t Keymap::ModifiersFromState(uint16_t state)
{
    constexpr std::pair<uint16_t, uint32_t> kModifiers[] = {{XCB_MOD_MASK_SHIFT, kModifierShift},
                                                            {XCB_MOD_MASK_LOCK, kModifierCapsLock},
                                                            {XCB_MOD_MASK_CONTROL, kModifierCommand},
                                                            {XCB_MOD_MASK_1, kModifierOption},
                                                            {XCB_MOD_MASK_4, kModifierControl}};
    uint32_t modifiers = 0;
    for (const auto& [mask, modifier] : kModifiers)
        modifiers |= state & mask ? modifier : 0;
    return modifiers;
}

// Shift affects letters only: kKeyA gives 'A', while kKey1 gives '1' either way. A code in neither
// table gives 0.
char32_t Keymap::GetStandardCharacter(int keyCode, bool shift)
{
    if (const CharacterKey* key = Find(kCharacterKeys, &CharacterKey::code, keyCode))
        return shift ? std::toupper(key->character) : key->character;
    const CommandKey* key = Find(kCommandKeys, &CommandKey::code, keyCode);
    return key ? key->character : 0;
}

bool Keymap::HandleEvent(const xcb_generic_event_t& event)
{
    if (!m_nEventType || TypeOf(event) != m_nEventType)
        return false;
    // The extension's events share one type, so any of them drops the layout. GetSymbol builds it
    // again at the next key, which spares work when several events come in a row.
    m_pState.reset();
    return true;
}

xkb_keysym_t Keymap::GetSymbol(xcb_keycode_t place, uint32_t modifiers, uint32_t group)
{
    if (!m_pState && m_nEventType && m_pContext)
    {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(m_Connection);
        const Owned<xkb_keymap> keymap(
            xkb_x11_keymap_new_from_device(m_pContext.get(), m_Connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS),
            xkb_keymap_unref);
        // The new state holds its own reference to the keymap, so the local one may be released
        // here.
        if (keymap)
            m_pState.reset(xkb_state_new(keymap.get()));
    }
    if (!m_pState)
        return XKB_KEY_NoSymbol;
    // Replaces the whole state at each call, so a question from GetCharacter leaves nothing behind
    // for the next key. The modifiers count as held down, and the group as the locked layout.
    xkb_state_update_mask(m_pState.get(), modifiers, 0, 0, 0, 0, group);
    return xkb_state_key_get_one_sym(m_pState.get(), place);
}

xkb_keysym_t Keymap::Compose(xkb_keysym_t symbol)
{
    const bool startsSequence =
        symbol == XKB_KEY_Multi_key || (symbol >= XKB_KEY_dead_grave && symbol <= XKB_KEY_dead_greek);
    // The table is loaded at the first key that can start a sequence, and the flag is set before
    // the attempt, so a failed load is not repeated. Until then symbols pass through unchanged.
    if (startsSequence && !std::exchange(m_bComposeLoaded, true))
    {
        const Owned<xkb_compose_table> table(
            xkb_compose_table_new_from_locale(m_pContext.get(), CharacterLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS),
            xkb_compose_table_unref);
        if (table)
            m_pCompose.reset(xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS));
    }
    // Modifiers are ignored by the sequence, so Shift may be pressed between a dead key and its
    // letter.
    if (!m_pCompose || xkb_compose_state_feed(m_pCompose.get(), symbol) == XKB_COMPOSE_FEED_IGNORED)
        return symbol;

    const xkb_compose_status status = xkb_compose_state_get_status(m_pCompose.get());
    if (status == XKB_COMPOSE_COMPOSING)
        return XKB_KEY_NoSymbol;
    // A dead acute yields NoSymbol, and the e after it yields é. A symbol that breaks off a
    // sequence, or belongs to none, comes out as it is.
    return status == XKB_COMPOSE_COMPOSED ? xkb_compose_state_get_one_sym(m_pCompose.get()) : symbol;
}

std::optional<Event> Keymap::Translate(const xcb_key_press_event_t& key)
{
    const bool down = TypeOf(reinterpret_cast<const xcb_generic_event_t&>(key)) == XCB_KEY_PRESS;
    Event event = {.type = down ? EventType::KeyDown : EventType::KeyUp, .modifiers = ModifiersFromState(key.state)};
    // Read before it is overwritten: a second press with no release between is a repeat. This is
    // recorded even for keys that yield no event below.
    event.isRepeat = down && m_HeldKeys[key.detail];
    m_HeldKeys[key.detail] = down;

    xkb_keysym_t symbol = GetSymbol(key.detail, key.state & kModifierMask, key.state >> kGroupShift & kGroupMask);
    // Releases stay out of the sequence, or letting go of the dead key would feed it twice.
    if (down)
        symbol = Compose(symbol);

    // Comes before the search by place, so keypad 7 is Home when the layout says KP_Home, and a
    // digit when it says KP_7.
    if (const CommandKey* command = FindCommandKey(symbol))
    {
        event.keyCode = command->code;
        event.character = command->character;
        return event;
    }
    // KEY_Q is 16, so the server's 24 finds 'q' here, whatever letter the layout types there.
    // Places outside the table become kKeyOther.
    const CharacterKey* placed = Find(kCharacterKeys, &CharacterKey::place, key.detail - kPlaceOffset);
    event.keyCode = placed ? placed->code : kKeyOther;
    event.character = xkb_keysym_to_utf32(symbol);
    return event.character ? std::optional(event) : std::nullopt;
}

char32_t Keymap::GetCharacter(int keyCode, bool shift)
{
    const CharacterKey* key = Find(kCharacterKeys, &CharacterKey::code, keyCode);
    if (!key)
        return GetStandardCharacter(keyCode, shift);

    // Asks the server for the group in use now, since no key event is at hand to tell it; without
    // a reply, the first group is taken.
    const auto state = m_Connection.Ask(xcb_xkb_get_state, xcb_xkb_get_state_reply, XCB_XKB_ID_USE_CORE_KBD);
    // Makes the keypad's places give digits: kKeyKeypad7 yields '7' and not the symbol for Home.
    constexpr uint32_t kNumLock = XCB_MOD_MASK_2;
    const uint32_t modifiers = kNumLock | (shift ? XCB_MOD_MASK_SHIFT : 0);
    return xkb_keysym_to_utf32(GetSymbol(key->place + kPlaceOffset, modifiers, state ? state->group : 0));
}

} // namespace platform
