#include "ui/edit/KXEditCtrl.h"

#include "core/services/Services.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXWndBackground.h"

namespace
{
enum EFrameStates
{
    FRAME_NORMAL,
    FRAME_HOT,
    FRAME_FOCUSED,
    FRAME_DISABLED,
};

struct FrameColors
{
    VQ_COLORS text;
    VQ_COLORS disabledText;
    VQ_COLORS back;
    VQ_COLORS disabledBack;
    VQ_COLORS selectedText;
    VQ_COLORS selectedBack;
};

// By frame style.
constexpr FrameColors kFrameColors[] = {
    {VQ_COLOR_EDIT_TEXT, VQ_COLOR_EDIT_DISABLED_TEXT, VQ_COLOR_EDIT_BACK, VQ_COLOR_EDIT_DISABLED_BACK,
     VQ_COLOR_EDIT_SELECTED_TEXT, VQ_COLOR_EDIT_SELECTED_BACK},
    {VQ_COLOR_SEARCH_TEXT, VQ_COLOR_SEARCH_TEXT, VQ_COLOR_SEARCH_BACK, VQ_COLOR_SEARCH_BACK,
     VQ_COLOR_SEARCH_SELECTED_TEXT, VQ_COLOR_SEARCH_SELECTED_BACK},
    {VQ_COLOR_COMBO_TEXT, VQ_COLOR_COMBO_DISABLED_TEXT, VQ_COLOR_COMBO_BACK, VQ_COLOR_COMBO_DISABLED_BACK,
     VQ_COLOR_EDIT_SELECTED_TEXT, VQ_COLOR_EDIT_SELECTED_BACK},
};

constexpr uint32_t kHoveredLinkColor = MakeColor(255, 0, 0);
// In 128ths of the way from the text to the background.
constexpr int kInstructionsShare = 51;
} // namespace

void KXEditCtrl::GetColors()
{
    if (m_bCustomColors)
        return;

    const FrameColors& colors = kFrameColors[static_cast<int>(m_nFrameStyle)];
    const bool enabled = GetEnabled();
    m_nTextColor = GetKXColor(enabled ? colors.text : colors.disabledText);
    m_nBackColor = GetKXColor(enabled ? colors.back : colors.disabledBack);
    m_nSelectedTextColor = GetKXColor(colors.selectedText);
    m_nSelectionBackColor = GetKXColor(colors.selectedBack);
    m_nHoveredLinkColor =
        m_nFrameStyle == EFrameStyles::ComboBox ? GetKXColor(VQ_COLOR_COMBO_HOT_TEXT) : kHoveredLinkColor;
    m_nInstructionsColor = MixColors(m_nTextColor, m_nBackColor, kInstructionsShare);
}

bool KXEditCtrl::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    if (!buffer || !buffer->IsValid())
        return true;

    GetColors();
    bool drawText = true;
    RenderBackground(buffer, rect, mouse, drawText);
    if (drawText)
    {
        if (const KXRect area = m_rcText.Moved(rect.TopLeft()); buffer->GetRectInvalidated(area))
        {
            const KXClipScope clip(buffer->GetImage(), area);
            m_Drawer.Draw(buffer, mouse);
        }
        PositionCaret();
    }
    RenderInstructions(buffer);
    DrawSkinItems(buffer, rect, mouse);

    // A caret that is scrolled out of view must not show on the frame.
    const KXRect caret = m_rcCaret.Intersected({m_rcControl.left, m_rcText.top, m_rcControl.right, m_rcText.bottom});
    if (!caret.IsEmpty() && m_nBlinkCounter % 2 == 0 && GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/true))
        buffer->GetImage()->Fill(caret, m_nTextColor);
    return true;
}

bool KXEditCtrl::RenderBackground(CGDIBuffer* buffer, KXRect rect, KXPoint mouse, bool&)
{
    if (m_bNoBackground)
        return true;

    if (m_nFrameStyle == EFrameStyles::ComboBox)
    {
        return KXSkinningHelpers::DrawComboBox(buffer, rect, {}, /*comboBack=*/true, GetEnabled(), m_bDropDownShowing,
                                               /*hot=*/rect.Contains(mouse), /*arrow=*/false, /*noEllipsis=*/false,
                                               /*special=*/false);
    }

    KXWndBackground background;
    if (m_nFrameStyle == EFrameStyles::Search)
        background.SetToSkinItem(L"PlayerBar", L"Search", FRAME_NORMAL);
    else
        background.SetToSkinItem(L"Frame::Edit", L"Background", GetFrameState(rect, mouse));
    return background.DrawBackground(this, buffer, rect);
}

int KXEditCtrl::GetFrameState(KXRect rect, KXPoint mouse)
{
    if (!GetEnabled())
        return FRAME_DISABLED;
    if (GetIsReadOnly())
        return FRAME_NORMAL;
    if (GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/true))
        return FRAME_FOCUSED;
    return rect.Contains(mouse) ? FRAME_HOT : FRAME_NORMAL;
}

void KXEditCtrl::RenderInstructions(CGDIBuffer* buffer)
{
    const KXString text = GetShouldDrawInstructions() ? GetInstructions() : KXString();
    if (text.IsEmpty())
        return;
    if (IKXFont* font = GetShowInstructionsBold(text) && m_fontBold ? m_fontBold.Get() : GetMainFontOrDefault())
        font->DrawText(buffer->GetImage(), text, m_rcText, m_nInstructionsColor, m_nInstructionsFormat);
}

void KXEditCtrl::RedrawLinesAt(KXPoint point)
{
    for (int index = 0; index < m_Drawer.GetLineCount(); ++index)
    {
        if (const KXRect line = m_Drawer.GetLineRectangle(index, /*scrolled=*/true); line.Contains(point))
            Redraw(/*immediate=*/false, &line);
    }
}

void KXEditCtrl::OnSysColorChange()
{
    KXControlWnd::OnSysColorChange();
    Redraw();
}
