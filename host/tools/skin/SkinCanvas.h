#pragma once

#include "core/services/IKXImage.h"

// One state of a skin item, drawn on in design pixels. Straight edges fall on whole pixels at any scale.
class SkinCanvas
{
public:
    // As a radius: as round as the shape can be.
    static constexpr double kRound = 1000;

    SkinCanvas(IKXImage& image, KXRect rect, double scale) : m_Image(image), m_Rect(rect), m_dScale(scale) {}

    static int ToPixels(double length, double scale);

    SkinCanvas Inset(double horizontal, double vertical) const;

    void Fill(uint32_t color, double radius = 0, int alpha = kOpaque) const;
    // The width counts hairlines.
    void Outline(uint32_t color, double radius = 0, int width = 1) const;
    void Box(uint32_t fill, uint32_t border, double radius = 0, int borderWidth = 1) const;
    void RuleBottom(uint32_t color) const;
    void RuleRight(uint32_t color) const;

    // The points are relative to the middle of the canvas.
    void Stroke(KXShapePoint from, KXShapePoint to, double width, uint32_t color) const;
    void Stroke(KXShapePoint from, KXShapePoint via, KXShapePoint to, double width, uint32_t color) const;

private:
    int GetHairline() const { return static_cast<int>(m_dScale); }
    KXShapePoint Place(KXShapePoint point) const;

    IKXImage& m_Image;
    KXRect m_Rect;
    double m_dScale;
};
