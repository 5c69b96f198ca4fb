#pragma once

#include "ui/controls/KXScrollbar.h"

// The two scrollbars and the corner square of a window that scrolls its own content. The window owns the controls.
class KXScrollbarCustomControlHelper
{
public:
    explicit KXScrollbarCustomControlHelper(IKXSkinning* skinning) : m_pSkinning(skinning) {}

    // False when they exist already.
    bool CreateScrollbars(KXCompositeWnd* window);
    // A range is how far the content can scroll. Page steps apply to the vertical bar only.
    bool UpdateScrollbars(KXCompositeWnd* window, SCROLLBAR_MODES horizontalMode, int horizontalRange,
                          int horizontalPosition, int horizontalPage, int horizontalLine, SCROLLBAR_MODES verticalMode,
                          int verticalRange, int verticalPosition, int verticalPage, int verticalLine, bool pageSteps);
    // Takes the room of every bar that is not in SCROLLBAR_NEVER from the layout. False before the bars exist.
    bool PositionScrollbars(CLayoutHelper& layout, int inset);
    // An empty rectangle hides the control.
    static bool PositionScrollbarWindow(const KXWndPtr& control, KXRect rect);

    const KXTypedWndPtr<KXScrollbar>& GetVertical() const { return m_wndVertical; }
    const KXTypedWndPtr<KXScrollbar>& GetHorizontal() const { return m_wndHorizontal; }
    const KXTypedWndPtr<KXScrollbarStumpWnd>& GetStump() const { return m_wndStump; }

private:
    KXScrollbar* AddScrollbar(KXCompositeWnd* window, bool horizontal) const;

    IKXSkinning* m_pSkinning;
    KXTypedWndPtr<KXScrollbar> m_wndVertical;
    KXTypedWndPtr<KXScrollbar> m_wndHorizontal;
    KXTypedWndPtr<KXScrollbarStumpWnd> m_wndStump;
};

class KXScrollbarHelpers
{
public:
    // The scroll offset nearest to `scrollY` that shows a line with its margin or, with `place`, the one that puts it
    // at the fraction of the view (0 top, 1 bottom). The top of a line that does not fit wins.
    static int GetEnsureVisibleScrollY(KXRect view, int scrollY, int lineTop, int lineBottom, int margin, bool place,
                                       bool allowNegative, float fraction);
};
