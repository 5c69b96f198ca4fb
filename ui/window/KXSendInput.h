#pragma once

#include "core/services/NativeWindow.h"

// Synthetic keys. They reach the windows of this process only.
class KXSendInput
{
public:
    enum EModifiers : unsigned int
    {
        kPressAndRelease = 0x03,
        kShift = 0x08,
        kCommand = 0x10,
        kOption = 0x20,
    };

    // Any thread. Always a press and a release; the window is not used.
    static void SendKey(unsigned int keyCode, unsigned int modifiers, NSWindow* window);

private:
    static bool PostToMainThread(int message, long long parameter);
};
