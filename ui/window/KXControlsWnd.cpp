#include "ui/window/KXControlsWnd.h"

#include <algorithm>

KXControlsWnd::KXControlsWnd()
{
    m_Background.SetToTransparent();
}

bool KXControlsWnd::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    m_Background.DrawBackground(this, buffer, rect);
    DrawSkinItems(buffer, rect, mouse);
    return true;
}

KXControlsWndLabelWithDividerSection::KXControlsWndLabelWithDividerSection(KXCompositeWnd& window,
                                                                           CLayoutHelper& layout, const KXString& text,
                                                                           int indent)
    : m_Window(window), m_Layout(layout), m_nIndent(indent < 0 ? window.GetBorderWidth(2) : indent)
{
    window.LayoutControlTop(window.AddStaticBold(text, /*divider=*/true), layout);
    layout.CropLeft(m_nIndent);
}

KXControlsWndLabelWithDividerSection::~KXControlsWndLabelWithDividerSection()
{
    m_Layout.CropLeft(-m_nIndent);
    m_Layout.CropTop(m_Window.GetBorderWidth());
}

KXControlsWndFixedSizeLayout::KXControlsWndFixedSizeLayout(KXCompositeWnd& window, int width, bool bare)
    : CLayoutHelper(window.GetIdealSizeLayoutHelperFixedWidth(width, bare)), m_Window(window)
{}

KXControlsWndFixedSizeLayout::~KXControlsWndFixedSizeLayout()
{
    CropTop(-m_Window.GetBorderWidth());
    m_Window.m_sizeIdeal.cy = std::max(m_Window.m_sizeIdeal.cy, 0) + GetUsedHeight(/*includeBottom=*/true);
}
