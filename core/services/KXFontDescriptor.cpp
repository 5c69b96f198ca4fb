/*
 * Moves a font's fields to or from a property map under fixed names, and scales its height and
 * weight by percentages.
 */
#include "core/services/KXFontDescriptor.h"

#include "core/containers/KXPropertyMap.h"

#include <cmath>

namespace
{

int ScaleByPercent(int value, int percent)
{
    // The product is formed in double, so it cannot overflow an int: 15 at 90 percent is 13.5 and
    // gives 14, -15 gives -14.
    return static_cast<int>(std::lround(static_cast<double>(percent) * value / 100));
}

} // namespace

void KXFontDescriptor::Serialize(bool load, KXPropertyMap& properties)
{
    properties.Serialize(load, L"Height", m_nHeight);
    properties.Serialize(load, L"Weight", m_nWeight);
    properties.Serialize(load, L"Italic", m_bItalic);
    properties.Serialize(load, L"Strikeout", m_bStrikeout);
    properties.Serialize(load, L"TypeName", m_strTypeName);
    properties.Serialize(load, L"IntraLineTrim", m_nIntraLineTrim);
    properties.Serialize(load, L"Flags", m_nFlags);
}

void KXFontDescriptor::ScaleHeight(int percent)
{
    m_nHeight = ScaleByPercent(m_nHeight, percent);
}

void KXFontDescriptor::ScaleWeight(int percent)
{
    m_nWeight = ScaleByPercent(m_nWeight, percent);
}
