#include "encoders/loader/CPluginOptionsHelper.h"

#include "core/containers/KXStringArray.h"
#include "encoders/Registration.h"

std::unique_ptr<COptionsHelper> CPluginOptionsHelper::GetPluginOptionsHelper(const KXString& name, int minimumVersion,
                                                                             int maximumVersion) const
{
    auto key = std::make_unique<COptionsHelper>(GetTypeKey() + L'\\' + name, /*allUsers=*/true);
    const int version = key->Get(EncoderRegistration::kInterfaceVersion, -1);
    return version >= minimumVersion && version <= maximumVersion ? std::move(key) : nullptr;
}

bool CPluginOptionsHelper::GetPluginNames(KXStringArray& names, bool) const
{
    names.RemoveAll();
    COptionsHelper(GetTypeKey(), /*allUsers=*/true).GetChildren(names);
    return true;
}
