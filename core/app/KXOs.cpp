#include "core/app/KXOs.h"

#include "core/threads/KXGlobalWrapper.h"

#include <iterator>

namespace
{

constexpr int kFirstNamedMinor = 6;
constexpr const wchar_t* kMacNames[] = {L"Snow Leopard", L"Lion",   L"Mountain Lion", L"Mavericks", L"Yosemite",
                                        L"El Capitan",   L"Sierra", L"High Sierra",   L"Mojave",    L"Catalina"};

constinit KXGlobalWrapper<KXOs> g_KXOs;

} // namespace

KXOs* KXOs::s_Get()
{
    return g_KXOs.Get();
}

KXOs::KXOs() : m_strName(L"Unknown OS") {}

KXOs::KXOs(int macMajor, int macMinor) : KXOs()
{
    m_nMajor = macMajor;
    m_nMinor = macMinor;
    if (macMajor == 10 && macMinor >= kFirstNamedMinor && macMinor - kFirstNamedMinor < std::ssize(kMacNames))
    {
        m_nVersion = kMacFirst + macMinor - kFirstNamedMinor;
        m_strName.Format(L"Mac OS X 10.%d %s", macMinor, kMacNames[macMinor - kFirstNamedMinor]);
    }
    else if (macMajor == 11)
    {
        m_nVersion = kMacBigSur;
        m_strName.Format(L"Mac OS X 11.%d Big Sur (Intel)", macMinor);
    }
    else if (macMajor >= 12)
    {
        m_nVersion = kMacNewer;
        m_strName.Format(L"Mac OS X %d.%d", macMajor, macMinor);
    }
}
