#pragma once

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The compilers' own vector types, at the width that every 64-bit processor has. A comparison gives -1 or 0 per lane.
namespace codecs
{

using Int16x8 = int16_t __attribute__((vector_size(16)));
using UInt16x8 = uint16_t __attribute__((vector_size(16)));
using UInt32x4 = uint32_t __attribute__((vector_size(16)));
using Doublex2 = double __attribute__((vector_size(16)));

constexpr int kInt16Lanes = 8;

// From any address.
template <typename Vector>
Vector Load(const void* address)
{
    Vector vector;
    std::memcpy(&vector, address, sizeof vector);
    return vector;
}

inline Int16x8 WrappingAdd(Int16x8 a, Int16x8 b)
{
    return Int16x8(UInt16x8(a) + UInt16x8(b));
}

inline Int16x8 WrappingSubtract(Int16x8 a, Int16x8 b)
{
    return Int16x8(UInt16x8(a) - UInt16x8(b));
}

// Zeros come in at lane 0.
template <int Count>
Int16x8 ShiftLanesUp(Int16x8 lanes)
{
    constexpr int n = kInt16Lanes - Count;
    return __builtin_shufflevector(Int16x8{}, lanes, n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7);
}

// The lanes' products, neighbours added modulo 2^32.
inline UInt32x4 MultiplyPairs(Int16x8 a, Int16x8 b)
{
#ifdef __SSE2__
    return UInt32x4(_mm_madd_epi16(__m128i(a), __m128i(b)));
#else
    UInt32x4 sums = {};
    for (int i = 0; i < kInt16Lanes; ++i)
        sums[i / 2] += static_cast<uint32_t>(a[i] * b[i]);
    return sums;
#endif
}

inline uint32_t Sum(UInt32x4 lanes)
{
    lanes += __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1);
    lanes += __builtin_shufflevector(lanes, lanes, 1, 0, 3, 2);
    return lanes[0];
}

inline Doublex2 Min(Doublex2 a, Doublex2 b)
{
#ifdef __SSE2__
    return _mm_min_pd(a, b);
#else
    return a < b ? a : b;
#endif
}

inline Doublex2 Max(Doublex2 a, Doublex2 b)
{
#ifdef __SSE2__
    return _mm_max_pd(a, b);
#else
    return a > b ? a : b;
#endif
}

} // namespace codecs
