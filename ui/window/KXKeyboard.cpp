#include "ui/window/KXKeyboard.h"

#include "platform/Application.h"
#include "ui/window/KXSendInput.h"

using platform::Application;

bool KXKeyboard::GetKeyPressed(int key)
{
    switch (key)
    {
    case kKeyCommand:
        return Application::GetCurrentModifiers() & platform::kModifierCommand;
    case kKeyShift:
        return Application::GetCurrentModifiers() & platform::kModifierShift;
    case kKeyOption:
        return Application::GetCurrentModifiers() & platform::kModifierOption;
    case kKeyControl:
        return Application::GetCurrentModifiers() & platform::kModifierControl;
    case kKeyLeftMouseButton:
        return Application::GetPressedMouseButtons() & platform::kLeftMouseButton;
    case kKeyRightMouseButton:
        return Application::GetPressedMouseButtons() & platform::kRightMouseButton;
    default:
        return false;
    }
}

int KXKeyboard::GetCharFromKeyCode(int keyCode, bool shift)
{
    return MacGetCharFromKeyCode(keyCode, shift);
}

int KXKeyboard::MacGetCharFromKeyCode(int keyCode, bool shift)
{
    return static_cast<int>(Application::GetCharacterForKey(keyCode, shift));
}

void KXKeyboard::SimulateKeyPress(unsigned int keyCode, NSWindow* window)
{
    KXSendInput::SendKey(keyCode, KXSendInput::kPressAndRelease, window);
}
