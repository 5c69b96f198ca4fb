#pragma once

#include "core/text/KXString.h"

// The user's LAME switches, as shell text, without those that tell LAME how to read its input: the encoder says that
// itself, by switches for raw samples or by a WAVE header. Only LAME's own words are looked at: those behind "lame"
// or "lame.exe", or all of a text that names neither, up to the end of that command.
struct LameSwitches
{
    KXString strText;
    // The last mode is mono, or one channel of two. LAME takes raw input in such a mode for mono samples.
    bool bMono = false;
};

LameSwitches ReadLameSwitches(const KXString& text);
