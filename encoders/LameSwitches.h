#pragma once

#include "core/text/KXString.h"

// The user's LAME switches, as shell text, without those that tell LAME how to read its input: the encoder says that
// itself, by switches for raw samples or by a WAVE header. A word that names LAME ("lame" or "lame.exe", in any letter
// case, alone or at the end of a path) stands for the LAME in use: each such word becomes `program`, and LAME's own
// words are those behind one, up to the end of its command. A text that names LAME nowhere gets `program` in front,
// and is all LAME's. A text that is more than one command, that would take in what is put behind it, or that gives LAME
// another standard input, is refused.
struct LameSwitches
{
    KXString strText;
    // Why the text is refused; empty where it is taken.
    KXString strRefusal;
    // The last mode is mono, or one channel of two. LAME takes raw input in such a mode for mono samples.
    bool bMono = false;
};

LameSwitches ReadLameSwitches(const KXString& text, const KXString& program);
