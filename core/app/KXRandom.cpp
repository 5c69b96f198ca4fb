#include "core/app/KXRandom.h"

#include "core/app/Platform.h"

#include <atomic>

KXRandom::KXRandom()
{
    static std::atomic<uint32_t> s_nNextSeed = static_cast<uint32_t>(GetTickCountEx());
    m_nState = s_nNextSeed++;
}
