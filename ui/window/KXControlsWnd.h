#pragma once

#include "ui/window/CLayoutHelper.h"
#include "ui/window/KXDrawWnd.h"
#include "ui/window/KXWndBackground.h"

// A native window that paints a background and then its windowless controls.
class KXControlsWnd : public KXDrawWnd
{
public:
    KX_WINDOW_CLASS(KXControlsWnd, KXDrawWnd)

    KXControlsWnd();

    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;

protected:
    KXWndBackground m_Background;
};

// A section of a dialog: adds a bold heading with a divider line, and indents the layout until the end of the scope.
class KXControlsWndLabelWithDividerSection
{
public:
    // A negative indent means two borders.
    KXControlsWndLabelWithDividerSection(KXCompositeWnd& window, CLayoutHelper& layout, const KXString& text,
                                         int indent = -1);
    ~KXControlsWndLabelWithDividerSection();
    KXControlsWndLabelWithDividerSection(const KXControlsWndLabelWithDividerSection&) = delete;
    KXControlsWndLabelWithDividerSection& operator=(const KXControlsWndLabelWithDividerSection&) = delete;

private:
    KXCompositeWnd& m_Window;
    CLayoutHelper& m_Layout;
    int m_nIndent;
};

// A layout of fixed width that, at the end of its scope, adds the height it used to the window's ideal height.
class KXControlsWndFixedSizeLayout : public CLayoutHelper
{
public:
    KXControlsWndFixedSizeLayout(KXCompositeWnd& window, int width, bool bare);
    ~KXControlsWndFixedSizeLayout() override;
    KXControlsWndFixedSizeLayout(const KXControlsWndFixedSizeLayout&) = delete;
    KXControlsWndFixedSizeLayout& operator=(const KXControlsWndFixedSizeLayout&) = delete;

private:
    KXCompositeWnd& m_Window;
};
