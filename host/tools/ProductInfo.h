#pragma once

#include "core/services/IKXProductInfo.h"

class ProductInfo final : public IKXProductInfo
{
public:
    // Everything is built in, so there is nothing that could fail to load.
    bool Load(const wchar_t*, KXXString*, bool, const wchar_t*) override { return true; }

    // Makes the folder, and the temporary folder inside it, for the user alone.
    KXXString GetApplicationDataFolder() override;

    bool GetFeature(int id) override;

    // The setting "Package Address" of the key "Properties" names the folder, on a server or local, that holds the
    // packages as "<package>_v<version><type>".
    KXXString GetDependencyURL(const wchar_t* package, const wchar_t* version, const wchar_t* packageType) override;

    uint32_t GetColor(VQ_COLORS color, const wchar_t* name) override;
};
