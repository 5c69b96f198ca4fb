/*
 * Implements a text control that can carry a frame, a divider, a drop arrow and a click action,
 * along with the window methods that add such controls in a few common looks. GetIdealSize and
 * OnDraw use the same display text, font and format and have to stay in step, or text is cut.
 * Drawing leaves the text's rectangle in m_rcText, in client coordinates; hit tests, the overflow
 * check and the tooltip depend on that earlier draw.
 */
#include "ui/controls/KXStatic.h"

#include "core/app/CWebBrowserHelper.h"
#include "core/app/HostHelpers.h"
#include "core/services/Services.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kSmallFontPercent = 90;

constexpr int kFrameInset = 2;
constexpr int kFramePadding = 6;
constexpr int kArrowWidth = 13;
constexpr int kArrowRows = 3;
// A text without line feeds is centred vertically in up to this many line heights.
constexpr double kCenteringLimit = 1.9;

// kDefaultColor and the value just below it both stand for the standard colour.
uint32_t ResolveColor(uint32_t color, VQ_COLORS standard)
{
    return color >= kDefaultColor - 1 ? GetKXColor(standard) : color;
}

int GetArrowWidth()
{
    return KXUIGlobals::GetScaled(kArrowWidth);
}

// A small downward triangle, which grows with the scale.
void DrawDropArrow(CGDIBuffer* buffer, const KXRect& area, uint32_t color)
{
    const KXPoint center = area.CenterPoint();
    const int rows = KXUIGlobals::GetScaled(kArrowRows);
    for (int row = 0; row < rows; ++row)
    {
        // Three rows reach 2, 1 and 0 pixels to each side, so the triangle ends in its point.
        const int reach = rows - 1 - row;
        const int y = center.y - rows / 2 + row;
        buffer->Line(center.x - reach, y, center.x + reach + 1, y, color);
    }
}

// Stops at kUnlimitedWidth: that size plus an arrow of 13 is still kUnlimitedWidth, where a plain
// sum could overflow.
int AddWithoutOverflow(int size, int amount)
{
    return std::min(size, kUnlimitedWidth - amount) + amount;
}

KXTypedWndPtr<KXStatic> AddLabel(KXCompositeWnd& window, const KXString& text, int look)
{
    if (look == LABEL_BOLD || look == LABEL_BOLD_DIVIDER)
        return window.AddStaticBold(text, /*divider=*/look == LABEL_BOLD_DIVIDER);
    return look == LABEL_SMALL ? window.AddStaticSmall(text) : window.AddStatic(text);
}
} // namespace

// The other AddStatic methods and AddDivider end up here and change at most the font afterwards.
KXTypedWndPtr<KXStatic> KXCompositeWnd::AddStaticAdvanced(const KXString& text, bool centered, bool framed,
                                                          bool divider)
{
    auto* control = new KXStatic;
    control->Create(this, text, {});
    control->SetTextFormat(TEXT_CENTER, centered);
    control->SetOption(KXStatic::OPTION_FRAMED, framed);
    control->SetOption(KXStatic::OPTION_DIVIDER, divider);
    return AddControl(control, /*owned=*/true);
}

KXTypedWndPtr<KXStatic> KXCompositeWnd::AddStatic(const KXString& text)
{
    return AddStaticAdvanced(text, /*centered=*/false, /*framed=*/false, /*divider=*/false);
}

KXTypedWndPtr<KXStatic> KXCompositeWnd::AddStaticBold(const KXString& text, bool divider)
{
    const KXTypedWndPtr<KXStatic> control = AddStaticAdvanced(text, /*centered=*/false, /*framed=*/false, divider);
    control->SetFont(kFontPercentNormal, kFontPercentBold, /*italic=*/false);
    return control;
}

KXTypedWndPtr<KXStatic> KXCompositeWnd::AddStaticSmall(const KXString& text)
{
    const KXTypedWndPtr<KXStatic> control = AddStatic(text);
    control->SetFont(kSmallFontPercent, kFontPercentNormal, /*italic=*/false);
    return control;
}

KXTypedWndPtr<KXStatic> KXCompositeWnd::AddDivider()
{
    return AddStaticAdvanced({}, /*centered=*/false, /*framed=*/false, /*divider=*/true);
}

// Centres the label vertically unless LABEL_NOT_CENTERED is given, then leaves the pairing with
// the control to the overload that takes a finished label.
bool KXCompositeWnd::AttachLabel(const KXWndPtr& control, const KXString& text, int flags)
{
    const KXTypedWndPtr<KXStatic> label = AddLabel(*this, text, flags & LABEL_LOOK_MASK);
    label->SetTextFormat(TEXT_VCENTER, !(flags & LABEL_NOT_CENTERED));
    return AttachLabel(control, label, flags);
}

KXStatic::KXStatic()
{
    SetTextColor(kDefaultColor, kDefaultColor, kDefaultColor);
}

bool KXStatic::Create(const KXWndPtr& parent, const KXString& text, KXRect)
{
    return KXButtonBase::Create(parent, text);
}

// Standard colours are resolved here and stored as plain values, so a later change of the standard
// colours shows only after another call.
void KXStatic::SetTextColor(uint32_t normal, uint32_t disabled, uint32_t hover)
{
    m_nNormalColor = ResolveColor(normal, VQ_COLOR_STATIC_TEXT);
    m_nDisabledColor = ResolveColor(disabled, VQ_COLOR_STATIC_DISABLED_TEXT);
    m_nHoverColor = ResolveColor(hover, VQ_COLOR_STATIC_HOT_TEXT);
    Redraw();
}

void KXStatic::SetTextFormat(int flags, bool set)
{
    m_nTextFormat = set ? m_nTextFormat | flags : m_nTextFormat & ~flags;
}

void KXStatic::SetOption(EOptions option, bool set)
{
    m_nOptions = set ? m_nOptions | option : m_nOptions & ~option;
}

void KXStatic::SetClickMode(EClickModes mode, const KXString& link)
{
    m_nClickMode = mode;
    m_strLink = link;
}

void KXStatic::GetDisplayText(KXString& text) const
{
    text = m_strCaption;
    if (GetOption(OPTION_TRANSLATE))
        TranslateString(text);
}

// Text that just touches the edge counts as overflowing. Right-aligned text grows to the left, so
// there the left edge decides. Before the first draw the answer is false.
bool KXStatic::GetTextOverflows() const
{
    if (m_rcText.IsEmpty())
        return false;
    const KXRect client = GetClientRect();
    return m_nTextFormat & TEXT_RIGHT ? m_rcText.left <= client.left : m_rcText.right >= client.right;
}

void KXStatic::ProcessClick()
{
    if (m_nClickMode == EClickModes::FireEvent)
        FireEvent(EVENT_CLICK);
    else if (m_nClickMode == EClickModes::OpenLink)
        OpenLink();
}

void KXStatic::OpenLink()
{
    if (CWebBrowserHelper::GotoURL(m_strLink))
        Redraw();
    else
        IMB(TranslateString(L"Can't open link:\r\n\r\n") + m_strLink, TranslateString(L"Information"), {},
            /*noShowAgainFlag=*/false, /*flag=*/false);
}

bool KXStatic::IsWindowInteractive(EInteractiveModes mode, bool includeParents) const
{
    return (mode != EInteractiveModes::Click || GetClickable()) &&
           KXButtonBase::IsWindowInteractive(mode, includeParents);
}

// Unless the mode is Any or the option covers the whole control, only the drawn text counts as
// hit, not the empty space beside it.
bool KXStatic::GetPtInItem(KXPoint point, EInteractiveModes mode)
{
    return KXButtonBase::GetPtInItem(point, mode) &&
           (mode == EInteractiveModes::Any || GetOption(OPTION_HIT_WHOLE_CONTROL) || m_rcText.Contains(point));
}

KXSize KXStatic::GetIdealSize(KXWndIdealSizeInfo* info)
{
    KXString text;
    GetDisplayText(text);
    // Without text there is no width to measure, so a bare divider gives -1 and the height of its
    // line.
    if (GetOption(OPTION_DIVIDER) && text.IsEmpty())
        return {-1, GetDividerHeight()};

    const int flags = m_nTextFormat | TEXT_IN_CONTROL | (m_nLineCount == 1 ? TEXT_SINGLE_LINE : 0);
    const int arrow = GetOption(OPTION_DROP_ARROW) ? GetArrowWidth() : 0;
    const int frame = GetOption(OPTION_FRAMED) ? KXUIGlobals::GetScaled(kFramePadding) : 0;
    const int offered = GetOfferedWidth(info);
    // The text wraps in what the arrow and the frame leave of the width, where it is drawn. Measured in the whole
    // width, a framed text offered just its own width would get the height of one line and be drawn cut on two.
    const int textWidth = offered - arrow - (frame ? 2 * kFrameInset : 0);
    // A count of two or more fixes the height at that many line heights, whatever the text;
    // otherwise the text itself is measured.
    const KXSize size = m_nLineCount < 2 ? MeasureText(text, m_font, flags, textWidth)
                                         : KXSize(offered, m_nLineCount * MeasureText(L"", m_font).cy);

    // The minimum width covers text and arrow but not the frame. Unscaled, a text of 80 with an
    // arrow of 13 and a minimum of 100 gives 100, and the frame makes it 106.
    const int width = std::max(AddWithoutOverflow(size.cx, arrow), m_nMinimumWidth);
    return {AddWithoutOverflow(width, frame), size.cy + frame};
}

KXString KXStatic::OnGetTooltipText(KXPoint point)
{
    if (!GetOption(OPTION_OVERFLOW_TOOLTIP))
        return KXButtonBase::OnGetTooltipText(point);
    if (!GetTextOverflows() || !m_rcText.Contains(point))
        return {};

    // Places the tooltip over the text itself, almost without delay, so that it seems to extend
    // the text that was cut.
    KXPoint overText(m_rcText.left, m_rcText.top + 1);
    ClientToScreen(&overText);
    SetTooltipShowPoint(overText);
    SetTooltipShowDelayMS(1);
    return GetWindowText();
}

bool KXStatic::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint)
{
    const bool hovered = GetDrawState() == EDrawStates::Over;
    // Resting and hovering have separate options to drop the underline.
    const bool underline = GetClickable() && !GetOption(hovered ? OPTION_NO_HOVER_LINK_STYLE : OPTION_NO_LINK_STYLE);
    const uint32_t restingColor = GetDrawState() == EDrawStates::Disabled ? m_nDisabledColor : m_nNormalColor;
    KXString text;
    GetDisplayText(text);

    DrawStatic(buffer, rect, text, m_font, hovered ? m_nHoverColor : restingColor, underline ? TEXT_UNDERLINE : 0,
               m_nTextFormat, /*singleLine=*/m_nLineCount == 1, GetOption(OPTION_FRAMED), GetOption(OPTION_DIVIDER),
               /*noEllipsis=*/true, m_rcText, GetOption(OPTION_DROP_ARROW));
    // DrawStatic works in the buffer's coordinates. For a control drawn at (40, 10), a text at
    // (42, 12) becomes (2, 2), which is what mouse points are compared with.
    m_rcText.Offset(-rect.TopLeft());
    return true;
}

void KXStatic::DrawStatic(CGDIBuffer* buffer, KXRect rect, const KXString& text, IKXFont* font, uint32_t color,
                          int style, int format, bool singleLine, bool framed, bool divider, bool noEllipsis,
                          KXRect& textRect, bool arrow)
{
    // Shrinks as the frame and then the arrow take their room. The order matters: it puts the
    // arrow's column inside the frame.
    textRect = rect;
    if (framed)
    {
        buffer->Draw3dRect(&rect, GetKXColor(VQ_COLOR_SHADOW), GetKXColor(VQ_COLOR_HIGHLIGHT));
        textRect.Deflate(kFrameInset, kFrameInset);
    }
    if (arrow)
    {
        textRect.right -= GetArrowWidth();
        DrawDropArrow(buffer, {textRect.right, textRect.top, textRect.right + GetArrowWidth(), textRect.bottom}, color);
    }

    int flags = format | style | TEXT_IN_CONTROL;
    flags |= (singleLine ? TEXT_SINGLE_LINE : 0) | (noEllipsis ? 0 : TEXT_END_ELLIPSIS);
    // With a line height of 16 the limit is 30 pixels (1.9 * 16 = 30.4): an area 30 high is
    // centred, one 31 high is not. A vertical format set by the caller wins.
    if (!(flags & (TEXT_VCENTER | TEXT_BOTTOM)) && text.Find(L'\n') < 0 &&
        textRect.Height() <= std::lround(kCenteringLimit * MeasureText(L"", font).cy))
        flags |= TEXT_VCENTER;
    buffer->GetImage()->DrawText(text, textRect, color, font, flags);

    // Comes last because it needs the final right edge of the text's area.
    if (divider)
        DrawDivider(buffer, rect, textRect.right, /*hasText=*/!text.IsEmpty());
}
