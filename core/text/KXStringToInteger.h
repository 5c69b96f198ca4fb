#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

// White space, one sign and digits, with the magnitude clamped. A negative number is given in two's complement.
uint64_t ParseClampedInteger(const wchar_t* text, int* stop, int base, uint64_t maximum, uint64_t maximumNegative);

template <class T, int BASE = 10, unsigned long long MAXIMUM = std::numeric_limits<T>::max()>
struct KXStringToInteger
{
    // Never fails. `stop` receives the index of the first character that was not consumed.
    static T Get(const wchar_t* text, int* stop = nullptr)
    {
        return static_cast<T>(ParseClampedInteger(text, stop, BASE, MAXIMUM, MAXIMUM + std::is_signed_v<T>));
    }
};
