#pragma once

#include "core/containers/KXPtr.h"
#include "core/services/IKXImage.h"
#include "core/text/KXString.h"

// Which item a tooltip is about.
struct KXTooltipKey
{
    // The provider's own pointer or id.
    long long m_nItem = 0;
    long long m_nSubItem = -1;
    long long m_nTextHash = 0;

    bool operator==(const KXTooltipKey&) const = default;
};

// Tells a tooltip window what to show and where. As it stands it shows its own text and image. All but
// GetTooltipInfoThread is called on the main thread.
class ITooltipGetInfo
{
public:
    static constexpr KXPoint kNoShowPoint{-1, -1};
    // Where the text starts inside the tooltip, at the display scale of 1.
    static constexpr int kTextOffset = 6;
    // The same at the display scale.
    static int GetTextInset();

    virtual ~ITooltipGetInfo() = default;

    // Called on every mouse move. A shown tooltip is replaced at once when the key changes.
    virtual KXTooltipKey GetTooltipItemKey(KXPoint screenPoint);

    // Neither text nor image shows nothing. Setting `useThread` has GetTooltipInfoThread complete the two.
    virtual bool GetTooltipInfo(KXTooltipKey key, KXString& text, KXPtr<IKXImage>& image, bool& useThread);
    // Runs on a worker and must not touch windows. The provider has to outlive the tooltip window.
    virtual bool GetTooltipInfoThread(KXTooltipKey key, KXString& text, KXPtr<IKXImage>& image);

    // Below 1 for the tooltip window's own delay.
    virtual int GetTooltipDelayMS(KXTooltipKey key);
    // May move the place chosen for the tooltip.
    virtual void GetTooltipShowPosition(KXTooltipKey key, KXRect& rect);
    // The area of the screen that the tooltip opens against and must not cover.
    virtual KXRect GetTooltipPositionPivots(KXTooltipKey key, KXPoint point);
    virtual bool GetTooltipDropShadow() { return m_bTooltipDropShadow; }

    KXString m_strTooltipText;
    KXPtr<IKXImage> m_pTooltipImage;
    bool m_bTooltipDropShadow = true;
    // The place on the screen where the text is to start.
    KXPoint m_ptTooltipShow = kNoShowPoint;
};
