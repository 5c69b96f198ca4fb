#pragma once

#include "core/services/Colors.h"
#include "core/services/Geometry.h"
#include "core/text/KXString.h"

class CGDIBuffer;
class KXWnd;

// What a window or control paints first. The setters return true.
class KXWndBackground
{
public:
    enum EModes
    {
        MODE_NONE = 0,
        MODE_COLOR = 1,
        MODE_SKIN_ITEM = 3,
        MODE_TRANSPARENT = 5
    };

    bool SetToNone();
    bool SetToColor(uint32_t color);
    bool SetToSkinItem(const KXString& section, const KXString& item, int state);
    bool SetToTransparent();
    EModes GetMode() const { return m_nMode; }

    // An empty clip means the whole rectangle. False when the caller is left to paint something.
    bool DrawBackground(KXWnd* window, CGDIBuffer* buffer, KXRect rect, int alpha = kOpaque, KXRect clip = {}) const;

    static bool DrawDialogBack(CGDIBuffer* buffer, const KXRect& rect);

    // Has the nearest ancestor that can do so paint what lies behind a native child window.
    static bool DrawAncestorBack(KXWnd* window, CGDIBuffer* buffer, const KXRect& rect);

private:
    bool DrawTranslucent(KXWnd* window, CGDIBuffer* buffer, const KXRect& rect, int alpha) const;

    EModes m_nMode = MODE_NONE;
    uint32_t m_nColor = 0;
    KXString m_strSkinSection;
    KXString m_strSkinItem;
    int m_nState = 0;
};
