#include "host/image/FontManager.h"
#include "host/image/KXImage.h"
#include "host/image/Painter.h"
#include "host/image/Pixels.h"
#include "platform/Screen.h"

#include <cmath>
#include <numbers>

namespace
{

void AddRoundedRect(cairo_t* context, const KXRect& rect, double radius, double inset)
{
    constexpr double kQuarter = std::numbers::pi / 2;
    const double outer = std::min(radius, std::min(rect.Width(), rect.Height()) / 2.0);
    const double arc = std::max(outer - inset, 0.0);
    const double reach = inset + arc;
    cairo_new_sub_path(context);
    cairo_arc(context, rect.right - reach, rect.bottom - reach, arc, 0, kQuarter);
    cairo_arc(context, rect.left + reach, rect.bottom - reach, arc, kQuarter, 2 * kQuarter);
    cairo_arc(context, rect.left + reach, rect.top + reach, arc, 2 * kQuarter, 3 * kQuarter);
    cairo_arc(context, rect.right - reach, rect.top + reach, arc, 3 * kQuarter, 4 * kQuarter);
    cairo_close_path(context);
}

// 0 at the first pixel of the span, 255 at the last.
int GetShare(int position, int start, int end)
{
    return static_cast<int>(static_cast<long long>(position - start) * kOpaque / std::max(end - start - 1, 1));
}

} // namespace

void KXImage::Flush(uint32_t color, int alpha)
{
    std::fill(m_aryPixels.begin(), m_aryPixels.end(), pixels::FromColor(color, alpha));
}

void KXImage::Fill(const KXRect& rect, uint32_t color, int alpha, int opacity)
{
    const uint32_t value = pixels::FromColor(color, alpha);
    const KXRect area = GetArea(rect);
    if (opacity < kOpaque)
        return ForEachPixel(area, [=](uint32_t& pixel, int, int) { pixel = pixels::Mix(pixel, value, opacity); });
    for (int y = area.top; y < area.bottom; ++y)
        std::fill_n(GetRow(y) + area.left, area.Width(), value);
}

void KXImage::FillGradient(const KXRect& rect, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                           uint32_t bottomRight)
{
    const auto mix = [](uint32_t left, uint32_t right, int share) {
        return pixels::Mix(pixels::FromColor(left, kOpaque), pixels::FromColor(right, kOpaque), share);
    };
    ForEachPixel(GetArea(rect), [&](uint32_t& pixel, int x, int y) {
        const int across = GetShare(x, rect.left, rect.right);
        pixel = pixels::Mix(mix(topLeft, topRight, across), mix(bottomLeft, bottomRight, across),
                            GetShare(y, rect.top, rect.bottom));
    });
}

void KXImage::Line(int x1, int y1, int x2, int y2, uint32_t color, int alpha)
{
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int step = 0; step < steps; ++step)
    {
        const double part = static_cast<double>(step) / steps;
        const KXPoint at(x1 + std::lround((x2 - x1) * part), y1 + std::lround((y2 - y1) * part));
        Fill({at, KXSize(1, 1)}, color, kOpaque, alpha);
    }
}

void KXImage::Draw3dRect(const KXRect& rect, uint32_t topLeft, uint32_t bottomRight, int alpha)
{
    const KXClipScope clip(this, rect);
    const int hairline = static_cast<int>(platform::Screen::GetScale());
    const KXRect inner = rect.Deflated(hairline, hairline);
    Fill({rect.left, rect.top, inner.right, inner.top}, topLeft, kOpaque, alpha);
    Fill({rect.left, inner.top, inner.left, inner.bottom}, topLeft, kOpaque, alpha);
    Fill({inner.right, rect.top, rect.right, inner.bottom}, bottomRight, kOpaque, alpha);
    Fill({rect.left, inner.bottom, rect.right, rect.bottom}, bottomRight, kOpaque, alpha);
}

void KXImage::DrawRoundedRect(const KXRect& rect, double radius, uint32_t color, int alpha, double lineWidth)
{
    if (rect.IsEmpty())
        return;
    Painter painter(m_Surface, m_View);
    painter.SetColor(color, alpha);
    AddRoundedRect(painter, rect, radius, 0);
    if (lineWidth > 0 && 2 * lineWidth < std::min(rect.Width(), rect.Height()))
        AddRoundedRect(painter, rect, radius, lineWidth);
    cairo_set_fill_rule(painter, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(painter);
}

void KXImage::DrawPolyline(std::initializer_list<KXShapePoint> points, double lineWidth, uint32_t color)
{
    Painter painter(m_Surface, m_View);
    painter.SetColor(color, kOpaque);
    cairo_set_line_width(painter, lineWidth);
    cairo_set_line_cap(painter, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(painter, CAIRO_LINE_JOIN_ROUND);
    for (const KXShapePoint& point : points)
        cairo_line_to(painter, point.x, point.y);
    cairo_stroke(painter);
}

void KXImage::DrawText(const wchar_t* text, KXRect& rect, uint32_t color, IKXFont* font, int flags, int alpha)
{
    Painter painter(m_Surface, {m_View.origin, GetArea(rect)});
    painter.SetColor(color, alpha);
    rect = FontManager::Get().Resolve(font).Paint(painter, text, rect, flags);
}
