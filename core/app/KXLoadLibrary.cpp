#include "core/app/KXLoadLibrary.h"

#include "core/app/CLogHelper.h"
#include "core/app/CProcessInfo.h"

#include <cstdio>
#include <dlfcn.h>

KXLoadLibrary::KXLoadLibrary(const wchar_t* path)
{
    Load(path);
}

bool KXLoadLibrary::Load(const wchar_t* path, bool, unsigned flags)
{
    Unload();
    if (!path || !*path)
        return false;

    const KXSystemPath file(path);
    m_hLibrary = dlopen(file, RTLD_LAZY);
    const int error = GetLastError();
    if (!m_hLibrary)
        OutputDebugString(KXFormatString(L"%s", dlerror()));

    const HINSTANCE instance = GetProcessInfo()->GetDynamicLibraryInstanceHandle();
    if (!m_hLibrary)
    {
        if (flags & kLogFailure)
            CLogHelper::Log(LOG_CATEGORY_CORE, L"KXLoadLibrary", L"Loading %s failed, error: %d", path, error);
        std::fputs(KXStringUTF8(KXFormatString(L"\n\nERROR in KXLoadLibrary: errno=%d, file=%s\n\n", error, path)),
                   stdout);
        return false;
    }

    if (auto* attach = GetFunction<void(HINSTANCE)>("Attach"))
        attach(instance);
    return true;
}

void KXLoadLibrary::Unload()
{
    if (!m_hLibrary)
        return;

    try
    {
        if (auto* detach = GetFunction<void()>("Detach"))
            detach();
    }
    catch (...)
    {
        // Destructors come through here, and the library is going either way.
    }
    dlclose(m_hLibrary);
    m_hLibrary = nullptr;
}

void* KXLoadLibrary::GetProcAddress(const wchar_t* name) const
{
    return GetProcAddress(KXStringUTF8(name).Get());
}

void* KXLoadLibrary::GetProcAddress(const char* name) const
{
    return m_hLibrary ? dlsym(m_hLibrary, name) : nullptr;
}
