/*
 * Asks the processor once whether it has AVX2 and keeps the answer.
 */
#include "codecs/Vectors.h"

namespace codecs
{

VectorWidth GetWidestVectors()
{
#ifdef __x86_64__
    static const bool kHasAvx2 = __builtin_cpu_supports("avx2");
    return kHasAvx2 ? VectorWidth::Wide : VectorWidth::Narrow;
#else
    return VectorWidth::Narrow;
#endif
}

} // namespace codecs
