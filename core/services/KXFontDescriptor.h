#pragma once

#include "core/services/KXSerializeHelper.h"
#include "core/text/KXString.h"

constexpr int kFontWeightNormal = 400;
constexpr int kFontWeightBold = 700;

// What a font is made from.
class KXFontDescriptor : public KXSerializeHelper
{
public:
    KXFontDescriptor() : KXSerializeHelper(1.0) {}

    void Serialize(bool load, KXPropertyMap& properties) override;

    // Both round half away from zero.
    void ScaleHeight(int percent);
    void ScaleWeight(int percent);

    int m_nWeight = kFontWeightNormal;
    bool m_bItalic = false;
    bool m_bStrikeout = false;
    // The family; empty for the system's.
    KXString m_strTypeName;
    // Pixels taken off the height of each line.
    int m_nIntraLineTrim = 0;
    int m_nFlags = 0;
    // The size of the type in pixels, of either sign; 0 for the default.
    int m_nHeight = 0;
};
