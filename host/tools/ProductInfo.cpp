/*
 * Answers questions about the product from the data folder, the settings and the palette, and
 * keeps no state between calls.
 */
#include "host/tools/ProductInfo.h"

#include "core/app/COptionsHelper.h"
#include "core/text/KXCharacterHelper.h"
#include "host/tools/Folders.h"
#include "host/tools/skin/Palette.h"

KXXString ProductInfo::GetApplicationDataFolder()
{
    // The names are joined without a separator, so GetDataFolder must end its answer with a slash.
    const std::string folder = GetDataFolder();
    MakeFolders(folder + "Temp");
    return KXXString(KXString(KXCharacterHelper::DecodeFileSystemName(folder)));
}

bool ProductInfo::GetFeature(int id)
{
    return id == PRODUCT_FEATURE_DSD_ENCODER || id == PRODUCT_FEATURE_APE_ENCODER;
}

KXXString ProductInfo::GetDependencyURL(const wchar_t* package, const wchar_t* version, const wchar_t* packageType)
{
    const KXString setting = COptionsHelper(L"Properties").Get(L"Package Address", KXString());
    // Without a folder the answer stays empty, rather than a path from the root.
    if (setting.IsEmpty())
        return KXXString(setting);

    // The setting names a folder, and may end in the package's digest.
    const int digest = setting.ReverseFind(L"#sha256=");
    KXString folder = digest < 0 ? setting : setting.Left(digest);
    // With "/srv/p/#sha256=ab", "X", "1" and ".zip" this gives "/srv/p/X_v1.zip#sha256=ab".
    return KXXString(KXFormatString(L"%s/%s_v%s%s%s", folder.TrimRight(L"/"), package, version, packageType,
                                    digest < 0 ? KXString() : setting.Mid(digest)));
}

uint32_t ProductInfo::GetColor(VQ_COLORS color, const wchar_t*)
{
    return GetProductColor(color);
}
