#include "ui/controls/ITooltipGetInfo.h"

#include "ui/window/KXUIGlobals.h"

namespace
{

// The area that the pointer's picture covers, around its hot spot. The picture grows with the display scale.
constexpr KXRect kPointerArea(-5, -10, 5, 20);

} // namespace

int ITooltipGetInfo::GetTextInset()
{
    return KXUIGlobals::GetScaled(kTextOffset);
}

KXTooltipKey ITooltipGetInfo::GetTooltipItemKey(KXPoint)
{
    return {.m_nTextHash = KXString::GetHash(m_strTooltipText)};
}

bool ITooltipGetInfo::GetTooltipInfo(KXTooltipKey, KXString& text, KXPtr<IKXImage>& image, bool&)
{
    text = m_strTooltipText;
    if (m_pTooltipImage)
        image.Assign(m_pTooltipImage, /*owned=*/false);
    return true;
}

bool ITooltipGetInfo::GetTooltipInfoThread(KXTooltipKey, KXString&, KXPtr<IKXImage>&)
{
    return true;
}

int ITooltipGetInfo::GetTooltipDelayMS(KXTooltipKey)
{
    return -1;
}

void ITooltipGetInfo::GetTooltipShowPosition(KXTooltipKey, KXRect& rect)
{
    if (m_ptTooltipShow != kNoShowPoint)
        rect.MoveTo(m_ptTooltipShow - KXPoint(GetTextInset(), GetTextInset()));
}

KXRect ITooltipGetInfo::GetTooltipPositionPivots(KXTooltipKey, KXPoint point)
{
    return KXUIGlobals::GetScaled(kPointerArea).Moved(point);
}
