/*
 * Paints what lies under a window's or control's own drawing, by one stored mode. The setters
 * reset the object first, so no value of an earlier mode stays behind. DrawBackground branches on
 * the mode, and for a translucent call it runs again on a separate layer. In transparent mode a
 * native child asks its ancestors by message, and the dialog background is the fallback.
 */
#include "ui/window/KXWndBackground.h"

#include "core/services/Services.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXPaintRequest.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXWnd.h"

namespace
{

bool DrawTransparent(KXWnd* window, CGDIBuffer* buffer, const KXRect& rect)
{
    if (!window)
        return false;
    // Under a windowless control the parent has painted already.
    if (!window->GetObjectDerivedFrom("KXSystemWnd"))
        return window->GetObjectDerivedFrom("KXControlWnd");
    return KXWndBackground::DrawAncestorBack(window, buffer, rect) || KXWndBackground::DrawDialogBack(buffer, rect);
}

} // namespace

bool KXWndBackground::SetToNone()
{
    *this = {};
    return true;
}

bool KXWndBackground::SetToColor(uint32_t color)
{
    SetToNone();
    m_nMode = MODE_COLOR;
    m_nColor = color;
    return true;
}

bool KXWndBackground::SetToSkinItem(const KXString& section, const KXString& item, int state)
{
    SetToNone();
    m_nMode = MODE_SKIN_ITEM;
    m_strSkinSection = section;
    m_strSkinItem = item;
    m_nState = state;
    return true;
}

bool KXWndBackground::SetToTransparent()
{
    SetToNone();
    m_nMode = MODE_TRANSPARENT;
    return true;
}

bool KXWndBackground::DrawBackground(KXWnd* window, CGDIBuffer* buffer, KXRect rect, int alpha, KXRect clip) const
{
    if (m_nMode == MODE_NONE)
        return true;
    // Tested before the painting modes so that they all fade alike; the layer is drawn with the
    // default opaque alpha, which ends the recursion.
    if (alpha < kOpaque)
        return DrawTranslucent(window, buffer, rect, alpha);
    if (m_nMode == MODE_TRANSPARENT)
        return DrawTransparent(window, buffer, rect);
    if (m_nMode == MODE_COLOR)
    {
        const KXRect area = clip.IsEmpty() ? rect : clip.Intersected(rect);
        buffer->FillSolidRect(&area, m_nColor);
        return true;
    }

    IKXSkinItem* item = KXSkinningHelpers::GetValidItem(m_strSkinSection, m_strSkinItem);
    if (item)
        item->Draw(buffer->GetImage(), rect, m_nState);
    return item != nullptr;
}

bool KXWndBackground::DrawTranslucent(KXWnd* window, CGDIBuffer* buffer, const KXRect& rect, int alpha) const
{
    CGDIBuffer layer;
    if (!layer.CreateBuffer(rect))
        return false;
    // The layer has its own origin: a rect from (10, 20) to (110, 70) is painted there as (0, 0)
    // to (100, 50).
    const bool handled = DrawBackground(window, &layer, KXRect(rect.Size()));
    layer.GetImage()->SetAlpha(alpha);
    layer.GetImage()->Draw(buffer->GetImage(), rect);
    return handled;
}

bool KXWndBackground::DrawDialogBack(CGDIBuffer* buffer, const KXRect& rect)
{
    if (IKXSkinItem* item = KXSkinningHelpers::GetValidItem(L"Frame", L"DialogBack"))
        item->Draw(buffer->GetImage(), rect);
    else
        buffer->FillSolidRect(&rect, GetKXColor(VQ_COLOR_DIALOG_BACK));
    return true;
}

bool KXWndBackground::DrawAncestorBack(KXWnd* window, CGDIBuffer* buffer, const KXRect& rect)
{
    if (!(window->GetStyle() & WS_CHILD))
        return false;
    // Screen coordinates link the two windows: x 10 in a window at 300 is 310, which is 60 in an
    // ancestor at 250.
    const KXRect onScreen = rect.Moved(window->GetClientToScreenOffset());
    // Handling the request may delete the ancestor; its reference then reads empty, and the walk
    // must end there.
    for (KXWndPtr ancestor = window->GetParent(); ancestor; ancestor = ancestor ? ancestor->GetParent() : KXWndPtr())
    {
        const KXPaintRequest request{
            onScreen.Moved(-ancestor->GetClientToScreenOffset()), {}, buffer->GetImage(), rect.TopLeft()};
        if (ancestor->SendMessage(WM_KX_PAINT_REQUEST, reinterpret_cast<long long>(&request), 0) != 0)
            return true;
    }
    return false;
}
