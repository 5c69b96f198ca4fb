#include "host/tools/ProductInfo.h"

#include "core/app/COptionsHelper.h"
#include "host/tools/Folders.h"
#include "host/tools/skin/Palette.h"

KXXString ProductInfo::GetApplicationDataFolder()
{
    const std::string folder = GetDataFolder();
    MakeFolders(folder + "Temp");
    return KXXString(KXString(folder));
}

bool ProductInfo::GetFeature(int id)
{
    return id == PRODUCT_FEATURE_DSD_ENCODER || id == PRODUCT_FEATURE_APE_ENCODER;
}

KXXString ProductInfo::GetDependencyURL(const wchar_t* package, const wchar_t* version, const wchar_t* packageType)
{
    KXString address = COptionsHelper(L"Properties").Get(L"Package Address", KXString());
    if (!address.IsEmpty())
        address.TrimRight(L"/").AppendFormat(L"/%s_v%s%s", package, version, packageType);
    return KXXString(address);
}

uint32_t ProductInfo::GetColor(VQ_COLORS color, const wchar_t*)
{
    return GetProductColor(color);
}
