#pragma once

#include "core/services/NativeWindow.h"

class IKXDllString;

// Rewrites texts in place, into the user's language.
class IKXTranslator
{
public:
    virtual ~IKXTranslator() = default;
    virtual void Translate(IKXDllString* text) = 0;
    virtual void TranslateOnDraw(IKXDllString* text, NSWindow* window) = 0;
};
