/*
 * Keeps the folders, main thread and a few other facts of a process in a named shared block, which
 * each module reaches through one CProcessInfo of its own. GetProcessInfo hands out that view
 * under a lock, and the constructor opens the block and writes the defaults if nobody has yet.
 * Setters and getters then work on the block directly, so what one module stores the others read.
 * The layout is thus a contract between modules.
 */
#include "core/app/CProcessInfo.h"

#include "core/app/KXProcess.h"
#include "core/app/Platform.h"
#include "core/files/KXFileSystem.h"
#include "core/services/Services.h"
#include "core/threads/KXGlobalWrapper.h"

#include <atomic>
#include <cstddef>
#include <cstring>

// What is reserved belongs to other modules of the host.
struct CProcessInfoData
{
    using Folder = wchar_t[1025];

    uint8_t initialized;
    Folder reserved4;
    Folder installPath;
    Folder customizationFilesPath;
    Folder sharedLibraryPath;
    Folder applicationDataPath;
    uint64_t reserved20504;
    pthread_t mainThread;
    uint64_t reserved20520;
    uint8_t applicationDataInInstallPath;
    uint8_t reserved20529[1039];
    uint64_t ownerProcessHwnd;
    uint64_t screenSaverLastActiveMS;
    int32_t lastInstanceHandle;
};

// Modules find the fields by offset, so none may move. With a wchar_t of 4 bytes a Folder takes
// 4100, which puts installPath at 4 + 4100 = 4104 and mainThread at 4 + 5 * 4100 + 8 = 20512.
static_assert(offsetof(CProcessInfoData, installPath) == 4104 && offsetof(CProcessInfoData, mainThread) == 20512);
static_assert(offsetof(CProcessInfoData, ownerProcessHwnd) == 21568 && sizeof(CProcessInfoData) == 21592);

namespace
{

// Part of the block's name, so modules with a different number do not share a block.
constexpr int kBlockVersion = 27;
constexpr int kStoredFolderCharacters = 1024;
constexpr int kFirstInstanceHandle = 100;
constexpr uint64_t kNeverActive = UINT64_MAX;

using FolderField = CProcessInfoData::Folder CProcessInfoData::*;

// Initialised at compile time, so it can be used by static constructors that run before those of
// this file.
constinit KXGlobalWrapper<CProcessInfo> g_ProcessInfo;

void SetFolder(CProcessInfoData* data, FolderField field, KXString path)
{
    path.FixDirectoryPath();
    if (data)
        CopyStringToFixedBuffer(data->*field, path, kStoredFolderCharacters);
}

KXString GetFolder(const CProcessInfoData* data, FolderField field)
{
    return data ? KXString(data->*field) : KXString();
}

// Climbs out of bundles nested in a program's own folder, one for each round.
// "/A.app/Contents/MacOS/B.app/Contents/MacOS/" loses its last slash, then "MacOS", "Contents" and
// "B.app", and "/A.app/Contents/MacOS/" is left. The folder has to end in a slash, or its
// innermost level is not counted.
KXString LeaveInnerBundles(KXString folder)
{
    while (folder.GetSubAppearanceCount(L"/Contents/MacOS/") > 1)
    {
        folder.RemoveRight(1);
        folder.RemoveAfterReverse(L'/', /*including=*/true);
        folder.RemoveAfterReverse(L'/', /*including=*/true);
        folder.RemoveAfterReverse(L'/', /*including=*/false);
    }
    return folder;
}

} // namespace

CProcessInfo* GetProcessInfo(bool create, bool initialize)
{
    const KXSingleLock lock(g_ProcessInfo.GetLock());
    CProcessInfo* info = g_ProcessInfo.Get(create);
    // Resets even a block that another module has filled, but only until this view has written the
    // defaults once. Without a block the call fails, so the next one tries again.
    if (info && initialize && !info->m_bWroteDefaults)
        info->m_bWroteDefaults = info->GetDefaultProcessInformation();
    return info;
}

CProcessInfo* CreateProcessInfo()
{
    const KXSingleLock lock(g_ProcessInfo.GetLock());
    // The old view goes first, then the name, so that Get opens a new block and not the old one.
    // Pointers that GetProcessInfo gave out earlier are no longer valid.
    g_ProcessInfo.Delete();
    KXSharedMemory::s_Remove(CProcessInfo::s_GetBlockName());
    return g_ProcessInfo.Get();
}

CProcessInfo::CProcessInfo() : m_Block(s_GetBlockName())
{
    // The name may hold another user's block, which a killed process of theirs with this id left and which nobody else
    // may remove. It is not to be read, and without a block this module would not know its own folders, so it keeps a
    // block of its own.
    if (!m_Block.Get() && errno == EACCES)
        m_Block.AllocatePrivate(sizeof(CProcessInfoData));
    // A block that is already filled is taken over as it stands. m_bWroteDefaults then stays
    // false, which makes SetInstallPath do nothing when called with `onlyIfOwnDefaults`.
    if (m_Block.Get() && !m_Block.Get()->initialized)
        m_bWroteDefaults = GetDefaultProcessInformation();
}

KXString CProcessInfo::s_GetBlockName()
{
    return KXFormatString(L"Orvane Process v%d (%d)", kBlockVersion, KXProcess::GetCurrentProcessId());
}

bool CProcessInfo::GetDefaultProcessInformation()
{
    CProcessInfoData* data = m_Block.Get();
    if (!data)
        return false;

    // Clears the reserved fields and applicationDataInInstallPath as well, so the application data
    // folder set below is the system's and not one under the install path.
    std::memset(data, 0, sizeof(*data));
    data->initialized = 1;
    SetProgramFolder(KXFileSystem::GetDirectoryInstance());
    data->mainThread = KXProcess::GetCurrentThread();
    SetApplicationDataPathToDefault();
    data->screenSaverLastActiveMS = kNeverActive;
    data->lastInstanceHandle = kFirstInstanceHandle - 1;
    return true;
}

void CProcessInfo::SetProgramFolder(KXString folder)
{
    folder = LeaveInnerBundles(folder);
    SetInstallPath(folder, /*alsoSharedLibrary=*/true, /*onlyIfOwnDefaults=*/false);
    // Inside a bundle "/A.app/Contents/MacOS/" becomes "/A.app/Contents/Resources/". A path
    // without "MacOS" is unchanged, and the customisation folder is then the install folder.
    folder.Replace(L"MacOS", L"Resources");
    SetCustomizationFilesPath(folder);
}

void CProcessInfo::SetInstallPath(KXString path, bool alsoSharedLibrary, bool onlyIfOwnDefaults)
{
    if (!m_Block.Get() || (onlyIfOwnDefaults && !m_bWroteDefaults))
        return;

    SetFolder(m_Block.Get(), &CProcessInfoData::installPath, path);
    if (alsoSharedLibrary)
        SetSharedLibraryPath(path);
    UpdateOptionsHelperTokenReplacer();
    OutputDebugString(
        KXFormatString(L"Orvane install path (process: %d): %s\r\n", KXProcess::GetCurrentProcessId(), path));
}

void CProcessInfo::SetSharedLibraryPath(KXString path)
{
    SetFolder(m_Block.Get(), &CProcessInfoData::sharedLibraryPath, path);
}

void CProcessInfo::SetCustomizationFilesPath(KXString path)
{
    SetFolder(m_Block.Get(), &CProcessInfoData::customizationFilesPath, path);
}

void CProcessInfo::SetApplicationDataPath(KXString path)
{
    SetFolder(m_Block.Get(), &CProcessInfoData::applicationDataPath, path);
}

// With the flag set, an install path of "/opt/x/" gives "/opt/x/Application Data/", so the install
// path has to be stored before this is called.
void CProcessInfo::SetApplicationDataPathToDefault()
{
    if (!m_Block.Get() || !m_Block.Get()->applicationDataInInstallPath)
        return SetApplicationDataPath(KXFileSystem::GetDirectoryAppdataLocalRawOSCall());

    KXString path = GetInstallPath();
    path.AddDirectory(L"Application Data");
    SetApplicationDataPath(path);
}

KXString CProcessInfo::GetInstallPath() const
{
    return GetFolder(m_Block.Get(), &CProcessInfoData::installPath);
}

KXString CProcessInfo::GetSharedLibraryPath() const
{
    return GetFolder(m_Block.Get(), &CProcessInfoData::sharedLibraryPath);
}

KXString CProcessInfo::GetCustomizationFilesPath() const
{
    return GetFolder(m_Block.Get(), &CProcessInfoData::customizationFilesPath);
}

KXString CProcessInfo::GetApplicationDataPath() const
{
    return GetFolder(m_Block.Get(), &CProcessInfoData::applicationDataPath);
}

pthread_t CProcessInfo::GetMainThreadID() const
{
    return m_Block.Get() ? m_Block.Get()->mainThread : 0;
}

uint64_t CProcessInfo::GetOwnerProcessHwnd() const
{
    return m_Block.Get() ? m_Block.Get()->ownerProcessHwnd : 0;
}

uint64_t CProcessInfo::GetScreenSaverLastActiveMS() const
{
    // Without a block the answer is "never", since 0 would say that the screen saver was active
    // just now.
    return m_Block.Get() ? m_Block.Get()->screenSaverLastActiveMS : kNeverActive;
}

void CProcessInfo::SetScreenSaverLastActiveMS(uint64_t milliseconds)
{
    if (m_Block.Get())
        m_Block.Get()->screenSaverLastActiveMS = milliseconds;
}

int CProcessInfo::GetDynamicLibraryInstanceHandle()
{
    // Atomic because modules may ask at the same moment, and a plain increment could give two of
    // them the same number. The count starts at 99, so the first handle is 100; 0 means that there
    // is no block.
    return m_Block.Get() ? ++std::atomic_ref<int32_t>(m_Block.Get()->lastInstanceHandle) : 0;
}
