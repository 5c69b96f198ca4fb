#pragma once

// What the processor can do. One that is not an x86 has none of these features.
class KXCpu
{
public:
    enum EFlags
    {
        FLAG_COMPUTED = 0x1,
        FLAG_MMX = 0x2,
        FLAG_SSE = 0x4,
        FLAG_SSE2 = 0x8,
        FLAG_SSE3 = 0x10,
        FLAG_SSSE3 = 0x20,
        FLAG_SSE4A = 0x40,
        FLAG_SSE41 = 0x80,
        FLAG_SSE42 = 0x100,
        FLAG_64_BIT = 0x400,
        FLAG_ATOM = 0x10000,
    };

    static int GetFlags();
    static int GetFlagsX86();
    static bool InternalGetIsIntelAtomProcessor();
};
