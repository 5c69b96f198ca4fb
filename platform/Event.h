#pragma once

#include "platform/Geometry.h"

#include <cstdint>

namespace platform
{

enum class EventType
{
    None,
    LeftMouseDown,
    LeftMouseUp,
    RightMouseDown,
    RightMouseUp,
    MiddleMouseDown,
    MiddleMouseUp,
    MouseMoved,
    // A move with the left button held. It goes to the window that took the press, wherever the pointer is.
    MouseDragged,
    // The pointer came into the window.
    CursorUpdate,
    ScrollWheel,
    KeyDown,
    KeyUp,
    // A message of the application's own. Only the event filter sees it.
    ApplicationDefined,
    // The key window, or whether the application is active, may have changed. Only the event filter sees it.
    FocusChanged,
};

// Ctrl acts as Command, Alt as Option and Super as Control.
enum Modifier : uint32_t
{
    kModifierCapsLock = 1 << 16,
    kModifierShift = 1 << 17,
    kModifierControl = 1 << 18,
    kModifierOption = 1 << 19,
    kModifierCommand = 1 << 20,
};

enum MouseButton : uint32_t
{
    kLeftMouseButton = 1 << 0,
    kRightMouseButton = 1 << 1,
    kMiddleMouseButton = 1 << 2,
};

// Keys that type nothing, such as the arrows, carry a character of this range.
constexpr char32_t kFirstFunctionCharacter = 0xF700;
constexpr char32_t kLastFunctionCharacter = 0xF747;

struct Event
{
    EventType type = EventType::None;
    // Key events are given that of the key window when their turn comes.
    int windowNumber = 0;
    uint32_t modifiers = 0;

    // In the window's content.
    Point location = {};
    int clickCount = 0;
    // Notches of the wheel, or pixels when precise; positive is up and to the left.
    float deltaX = 0;
    float deltaY = 0;
    bool hasPreciseDeltas = false;

    int keyCode = 0;
    char32_t character = 0;
    bool isRepeat = false;

    uint16_t subtype = 0;
    int64_t data1 = 0;
    int64_t data2 = 0;

    bool IsKey() const { return type == EventType::KeyDown || type == EventType::KeyUp; }
    bool IsMouseDown() const
    {
        return type == EventType::LeftMouseDown || type == EventType::RightMouseDown ||
               type == EventType::MiddleMouseDown;
    }
    bool IsMouse() const { return type >= EventType::LeftMouseDown && type <= EventType::ScrollWheel; }
};

} // namespace platform
