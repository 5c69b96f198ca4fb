#pragma once

#include <cstdint>
#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif

// The compilers' own vector types, at the width that every 64-bit processor has and at twice that, for the loops
// that check for AVX2 when they start. A comparison gives -1 or 0 per lane.
namespace codecs
{

// The widths of vector that a loop may choose from. Each gives the same results.
enum class VectorWidth
{
    Narrow, // 16 bytes.
    Wide    // 32 bytes, with AVX2.
};

// The widest that this processor has.
VectorWidth GetWidestVectors();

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

#ifdef __x86_64__
// Code between these is compiled for AVX2, and may only run where GetWidestVectors() answers Wide.
#ifdef __clang__
#define CODECS_BEGIN_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define CODECS_END_AVX2 _Pragma("clang attribute pop")
#else
#define CODECS_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define CODECS_END_AVX2 _Pragma("GCC pop_options")
#endif

CODECS_BEGIN_AVX2

using Int16x16 = int16_t __attribute__((vector_size(32)));
using UInt16x16 = uint16_t __attribute__((vector_size(32)));
using UInt32x8 = uint32_t __attribute__((vector_size(32)));
using Doublex4 = double __attribute__((vector_size(32)));

inline Int16x16 LoadInt16x16(const void* address)
{
    Int16x16 vector;
    std::memcpy(&vector, address, sizeof vector);
    return vector;
}

inline Int16x16 WrappingAdd(Int16x16 a, Int16x16 b)
{
    return Int16x16(UInt16x16(a) + UInt16x16(b));
}

inline UInt32x8 MultiplyPairs(Int16x16 a, Int16x16 b)
{
    return UInt32x8(_mm256_madd_epi16(__m256i(a), __m256i(b)));
}

inline uint32_t Sum(UInt32x8 lanes)
{
    const UInt32x4 halves =
        __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3) + __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7);
    return halves[0] + halves[1] + halves[2] + halves[3];
}

CODECS_END_AVX2
#endif

} // namespace codecs
