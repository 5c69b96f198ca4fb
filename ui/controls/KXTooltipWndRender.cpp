#include "core/services/Services.h"
#include "ui/controls/KXTooltipWnd.h"
#include "ui/window/KXMonitor.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kMaxLineLetters = 80;
constexpr double kMaxTextShareOfMonitor = 0.55;
constexpr double kMaxImageShareOfMonitor = 0.25;
constexpr int kMaxHeightPercent = 80;
constexpr double kMaxImageAspect = 2;

constexpr int kGradientDepth = 30;
constexpr int kBodyAlpha = 180;
constexpr int kBlurRadius = 2;
constexpr int kBlurPasses = 3;

// Around the text and the image, and between the two.
int GetPadding()
{
    return ITooltipGetInfo::GetTextInset();
}

int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

uint32_t Resolve(uint32_t color, VQ_COLORS usual)
{
    return color == kDefaultColor ? GetKXColor(usual) : color;
}

// A shadow is painted on a picture of what lies behind, so there is none where the screen cannot be read.
KXRect GetShadowMargins(const KXRect& monitor)
{
    const std::unique_ptr<IKXImage> scratch(CreateKXImage());
    return scratch && scratch->CaptureScreen({monitor.TopLeft(), KXSize(1, 1)}) ? scratch->GetDropShadowMargins()
                                                                                : KXRect();
}

KXSize FitImage(KXSize size, int maxWidth, int maxHeight)
{
    const double aspect = std::min(static_cast<double>(size.cx) / size.cy, kMaxImageAspect);
    const int width = std::max(std::min(Round(std::min(size.cy, maxHeight) * aspect), maxWidth), 0);
    return {width, Round(width / aspect)};
}

void DrawBody(IKXImage& target, const KXRect& body, uint32_t background, uint32_t border)
{
    CGDIBuffer layer;
    if (!layer.CreateBuffer(body))
        return;
    IKXImage& image = *layer.GetImage();
    image.FillGradient(image.GetRect(), LightenColor(background, kGradientDepth), background, background,
                       LightenColor(background, -kGradientDepth));
    image.Draw3dRect(image.GetRect(), border, border);
    image.SetAlpha(kBodyAlpha);
    target.Blur(body, kBlurRadius, kBlurPasses);
    image.Draw(&target, body);
}

} // namespace

KXTooltipWnd::Metrics KXTooltipWnd::Measure(const KXRect& monitor)
{
    Metrics metrics;
    if (!GetIsShown() && m_pProvider->GetTooltipDropShadow())
        metrics.shadow = GetShadowMargins(monitor);

    int maxImageHeight =
        monitor.Height() * kMaxHeightPercent / 100 - 2 * GetPadding() - metrics.shadow.top - metrics.shadow.bottom;
    if (!m_strText.IsEmpty())
    {
        KXFont font;
        GetFont(font);
        const int maxWidth =
            std::min(kMaxLineLetters * MeasureText(L"A").cx, Round(monitor.Width() * kMaxTextShareOfMonitor));
        metrics.text = MeasureText(m_strText, font, TEXT_LEFT, maxWidth);
        maxImageHeight = std::min(maxImageHeight, metrics.text.cy);
    }
    if (m_pImage)
        metrics.image = FitImage(m_pImage->GetSize(), Round(monitor.Width() * kMaxImageShareOfMonitor), maxImageHeight);
    return metrics;
}

std::unique_ptr<IKXImage> KXTooltipWnd::GetTooltipInfoThreadSafe()
{
    if (m_pImage && m_pImage->GetSize().IsEmpty())
        m_pImage.Delete();
    if (m_strText.IsEmpty() && !m_pImage)
        return nullptr;

    const KXRect pivots = m_pProvider->GetTooltipPositionPivots(m_ShownKey, KXMousePoint());
    KXMonitor monitor;
    monitor.SetMonitorFromRect(pivots);
    const Metrics metrics = Measure(monitor.GetMonitorRect(/*workArea=*/false));
    const KXRect& shadow = metrics.shadow;
    const int gaps = m_pImage && !m_strText.IsEmpty() ? 3 : 2;
    const int width = metrics.image.cx + metrics.text.cx + gaps * GetPadding() + shadow.left + shadow.right;
    const int height = std::max(metrics.image.cy, metrics.text.cy) + 2 * GetPadding() + shadow.top + shadow.bottom;

    m_rcShow = monitor.GetMenuPlacement(pivots, width, height, kMaxHeightPercent);
    m_pProvider->GetTooltipShowPosition(m_ShownKey, m_rcShow);
    m_rcShow.Offset(-shadow.TopLeft());
    monitor.SetMonitorFromRect(m_rcShow);
    m_rcShow.OffsetRectIntoBounds(monitor.GetMonitorRect(/*workArea=*/false), /*wholly=*/true);
    return RenderTooltip(metrics);
}

std::unique_ptr<IKXImage> KXTooltipWnd::RenderTooltip(const Metrics& metrics)
{
    std::unique_ptr<IKXImage> out(CreateKXImage());
    if (!out)
        return nullptr;
    const uint32_t background = Resolve(m_nBackColor, VQ_COLOR_FACE);
    // While the tooltip is up, the screen would show the tooltip itself.
    if (GetIsShown() || !out->CaptureScreen(m_rcShow))
    {
        if (!out->CreateSurface(m_rcShow.Width(), m_rcShow.Height()))
            return nullptr;
        out->Flush(background, kOpaque);
    }

    const KXRect body = out->GetRect().Deflated(metrics.shadow);
    DrawBody(*out, body, background, Resolve(m_nBorderColor, VQ_COLOR_TEXT));
    if (metrics.shadow != KXRect())
        out->DrawDropShadow(body);

    CLayoutHelper content(body);
    content.CropAll(GetPadding());
    if (!m_strText.IsEmpty())
    {
        KXFont font;
        GetFont(font);
        KXRect textRect = content.LayoutRight(metrics.text.cx, CLayoutHelper::kAll, GetPadding());
        out->DrawText(m_strText, textRect, Resolve(m_nTextColor, VQ_COLOR_TEXT), font);
    }
    if (m_pImage)
        m_pImage->Draw(out.get(), content.GetRemainingRect().Centered(metrics.image));
    out->FillAlpha(kOpaque);
    return out;
}
