/*
 * Writes points, sizes and rectangles to a stream as readable text; a rectangle shows two corners
 * in the point's form, as in "(1, 2) to (3, 4)".
 */
#pragma once

#include "core/services/Geometry.h"

#include <ostream>

inline std::ostream& operator<<(std::ostream& stream, const KXPoint& point)
{
    return stream << '(' << point.x << ", " << point.y << ')';
}

inline std::ostream& operator<<(std::ostream& stream, const KXSize& size)
{
    return stream << size.cx << " x " << size.cy;
}

inline std::ostream& operator<<(std::ostream& stream, const KXRect& rect)
{
    return stream << rect.TopLeft() << " to " << rect.BottomRight();
}
