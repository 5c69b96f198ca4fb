#pragma once

#include "core/services/NativeWindow.h"
#include "platform/KeyCodes.h"

// What KXKeyboard::GetKeyPressed takes besides key codes.
constexpr int kKeyLeftMouseButton = 0xFFFF02;
constexpr int kKeyRightMouseButton = 0xFFFF03;

class KXKeyboard
{
public:
    // Command, Shift, Option and Control as of the event being handled, and the two mouse buttons as they are now.
    // False for every other key.
    static bool GetKeyPressed(int key);

    // The character of a key on the present layout; 0 for none.
    static int GetCharFromKeyCode(int keyCode, bool shift);
    static int MacGetCharFromKeyCode(int keyCode, bool shift);

    // Queues a press and a release without modifiers, for whichever window has the keyboard by then.
    static void SimulateKeyPress(unsigned int keyCode, NSWindow* window);
};
