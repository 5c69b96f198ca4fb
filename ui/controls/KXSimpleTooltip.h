#pragma once

#include "core/services/Geometry.h"
#include "core/text/KXString.h"

#include <memory>

class IKXImage;
class KXTooltipWnd;
class KXWnd;

// The tooltip of a windowless control. It has a window only while the mouse is over the control.
class KXSimpleTooltip
{
public:
    static constexpr int kDefaultDelayMs = 750;

    KXSimpleTooltip();
    ~KXSimpleTooltip();

    // The image is borrowed. A tooltip that is showing changes at once.
    void Set(const KXString& text, IKXImage* image);
    const KXString& GetText() const { return m_strText; }
    void SetShowDelayMS(int ms) { m_nDelayMs = ms; }
    // On the screen; (-1, -1) shows the tooltip by the mouse.
    void SetShowPoint(KXPoint point) { m_ptShow = point; }

    void RelayMouseMove(KXWnd* control);
    void RelayMouseLeave(KXWnd* control);
    void Hide();

    KXTooltipWnd* GetWindow() const { return m_pWindow.get(); }

private:
    void UpdateProvider();

    KXString m_strText;
    IKXImage* m_pImage = nullptr;
    std::unique_ptr<KXTooltipWnd> m_pWindow;
    int m_nDelayMs = kDefaultDelayMs;
    KXPoint m_ptShow{-1, -1};
};
