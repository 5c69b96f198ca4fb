#include "core/app/Platform.h"
#include "core/files/KXFilename.h"
#include "host/reader/CHttpReader.h"
#include "host/reader/CLocalReader.h"

// Streams share no state, and libcurl is set up by the first one that needs it.
KX_EXPORT void KXReaderInitialize(bool) {}
KX_EXPORT void KXReaderUninitialize(bool) {}

// Takes a name in any text form of KXFilename. Null for an empty name, and for an address without libcurl.
KX_EXPORT IKXReader* CreateGenericReaderDLL(const wchar_t* text)
{
    const KXFilename name(text);
    if (name.IsEmpty())
        return nullptr;
    if (!name.GetIsRemote())
        return new CLocalReader(name.GetSystemPath().Get());
    const CCurlLibrary* curl = CCurlLibrary::Get();
    return curl ? new CHttpReader(*curl, name.GetFilename().ToUTF8()) : nullptr;
}
