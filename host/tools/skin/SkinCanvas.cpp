/*
 * Draws skin shapes by turning design lengths into pixels of one image. Every drawing call
 * multiplies its lengths by the scale, and Inset returns a smaller canvas on the same image, so
 * insets can be nested.
 */
#include "host/tools/skin/SkinCanvas.h"

#include <cmath>

int SkinCanvas::ToPixels(double length, double scale)
{
    // Halves round away from zero: 3 at scale 1.5 is 4.5 and becomes 5.
    return static_cast<int>(std::lround(length * scale));
}

SkinCanvas SkinCanvas::Inset(double horizontal, double vertical) const
{
    return {m_Image, m_Rect.Deflated(ToPixels(horizontal, m_dScale), ToPixels(vertical, m_dScale)), m_dScale};
}

void SkinCanvas::Fill(uint32_t color, double radius, int alpha) const
{
    m_Image.DrawRoundedRect(m_Rect, radius * m_dScale, color, alpha);
}

void SkinCanvas::Outline(uint32_t color, double radius, int width) const
{
    // A hairline is the scale cut to a whole number, so width 2 is 2 pixels at scale 1.5 and 4 at
    // scale 2.
    m_Image.DrawRoundedRect(m_Rect, radius * m_dScale, color, kOpaque, width * GetHairline());
}

void SkinCanvas::Box(uint32_t fill, uint32_t border, double radius, int borderWidth) const
{
    Fill(fill, radius);
    // The outline comes second, or the fill would cover it.
    Outline(border, radius, borderWidth);
}

void SkinCanvas::RuleBottom(uint32_t color) const
{
    m_Image.Fill({m_Rect.left, m_Rect.bottom - GetHairline(), m_Rect.right, m_Rect.bottom}, color);
}

void SkinCanvas::RuleRight(uint32_t color) const
{
    m_Image.Fill({m_Rect.right - GetHairline(), m_Rect.top, m_Rect.right, m_Rect.bottom}, color);
}

KXShapePoint SkinCanvas::Place(KXShapePoint point) const
{
    // Halving as a double keeps the middle exact: edges 0 and 5 give 2.5.
    return {(m_Rect.left + m_Rect.right) / 2.0 + point.x * m_dScale,
            (m_Rect.top + m_Rect.bottom) / 2.0 + point.y * m_dScale};
}

void SkinCanvas::Stroke(KXShapePoint from, KXShapePoint to, double width, uint32_t color) const
{
    m_Image.DrawPolyline({Place(from), Place(to)}, width * m_dScale, color);
}

void SkinCanvas::Stroke(KXShapePoint from, KXShapePoint via, KXShapePoint to, double width, uint32_t color) const
{
    m_Image.DrawPolyline({Place(from), Place(via), Place(to)}, width * m_dScale, color);
}
