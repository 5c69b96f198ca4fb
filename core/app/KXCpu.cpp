#include "core/app/KXCpu.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{

constexpr unsigned kVendorLeaf = 0;
constexpr unsigned kFeatureLeaf = 1;
constexpr unsigned kExtendedFeatureLeaf = 0x80000001;
constexpr unsigned kIntelVendorStart = 0x756e6547; // "Genu"

struct Registers
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
};

// All zero for a leaf that the processor lacks.
Registers ReadLeaf([[maybe_unused]] unsigned leaf)
{
    Registers registers;
#if defined(__x86_64__) || defined(__i386__)
    __get_cpuid(leaf, &registers.eax, &registers.ebx, &registers.ecx, &registers.edx);
#endif
    return registers;
}

int FlagIf(unsigned word, int bit, int flag)
{
    return (word >> bit & 1) != 0 ? flag : 0;
}

} // namespace

int KXCpu::GetFlags()
{
    // No lock: threads that ask at once each compute the same word and store it. It is atomic only so that they do
    // not race on it; 0 until the first answer.
    static std::atomic<int> s_nFlags = 0;
    int flags = s_nFlags.load(std::memory_order_relaxed);
    if ((flags & FLAG_COMPUTED) == 0)
    {
        flags = GetFlagsX86() | FLAG_COMPUTED;
        s_nFlags.store(flags, std::memory_order_relaxed);
    }
    return flags;
}

int KXCpu::GetFlagsX86()
{
    const Registers basic = ReadLeaf(kFeatureLeaf);
    const Registers extended = ReadLeaf(kExtendedFeatureLeaf);
    return FlagIf(basic.edx, 23, FLAG_MMX) | FlagIf(basic.edx, 25, FLAG_SSE) | FlagIf(basic.edx, 26, FLAG_SSE2) |
           FlagIf(basic.ecx, 0, FLAG_SSE3) | FlagIf(basic.ecx, 9, FLAG_SSSE3) | FlagIf(basic.ecx, 19, FLAG_SSE41) |
           FlagIf(basic.ecx, 20, FLAG_SSE42) | FlagIf(extended.ecx, 6, FLAG_SSE4A) |
           FlagIf(extended.edx, 29, FLAG_64_BIT) | (InternalGetIsIntelAtomProcessor() ? FLAG_ATOM : 0);
}

bool KXCpu::InternalGetIsIntelAtomProcessor()
{
    const unsigned signature = ReadLeaf(kFeatureLeaf).eax;
    const unsigned family = signature >> 8 & 0xF;
    const unsigned model = (signature >> 4 & 0xF) | (signature >> 12 & 0xF0);
    return ReadLeaf(kVendorLeaf).ebx == kIntelVendorStart && family == 6 &&
           (model == 0x1C || model == 0x26 || model == 0x36);
}
