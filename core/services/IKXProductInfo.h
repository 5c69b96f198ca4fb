#pragma once

#include "core/services/Positions.h"
#include "core/text/KXString.h"

#include <cstdint>

enum VQ_COLORS : int;

enum PRODUCT_FEATURES : int
{
    PRODUCT_FEATURE_LIST_CELL_LAYOUT = 71,
    PRODUCT_FEATURE_DSD_ENCODER = 195,
    PRODUCT_FEATURE_APE_ENCODER = 197,
};

class IKXProductInfo
{
public:
    virtual ~IKXProductInfo() = default;

    // On failure `errorText` may hold the reason.
    virtual bool Load(const wchar_t* productName, KXXString* errorText, bool reload, const wchar_t* parameter) = 0;
    KX_UNUSED_POSITIONS(3, 4, 5, 6, 7, 8, 9, 10);
    virtual KXXString GetApplicationDataFolder() = 0;
    KX_UNUSED_POSITIONS(12, 13, 14, 15, 16, 17, 18, 19, 20);
    virtual bool GetFeature(int id) = 0;
    KX_UNUSED_POSITIONS(22, 23, 24, 25, 26, 27, 28);

    // Empty when the product has nowhere to download from.
    virtual KXXString GetDependencyURL(const wchar_t* package, const wchar_t* version, const wchar_t* packageType) = 0;

    // `name`, which may be null, chooses a set of colours.
    virtual uint32_t GetColor(VQ_COLORS color, const wchar_t* name) = 0;
};
