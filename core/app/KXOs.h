#pragma once

#include "core/text/KXString.h"

// The version of the operating system. Only macOS has codes: on any other system the code is `kUnknown`.
class KXOs
{
public:
    static constexpr int kUnknown = 0;
    static constexpr int kMacFirst = 2000; // 10.6
    static constexpr int kMacLion = 2001;
    static constexpr int kMacBigSur = 2010;
    static constexpr int kMacNewer = 2011;
    static constexpr int kMacLast = 2999;

    // The running system's. It never changes.
    static KXOs* s_Get();

    KXOs();
    KXOs(int macMajor, int macMinor);

    int m_nVersion = kUnknown;
    KXString m_strName;
    int m_nMajor = 0;
    int m_nMinor = 0;
};
