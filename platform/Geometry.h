/*
 * Does integer arithmetic on rectangles whose right and bottom edges lie just outside, so that
 * neighbours share an edge but no pixel.
 */
#pragma once

namespace platform
{

// Device pixels. The origin is at the top left, of the screen or of a window's content.
struct Point
{
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Rect&) const = default;

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool Contains(Point point) const { return point.x >= x && point.x < Right() && point.y >= y && point.y < Bottom(); }

    Rect Intersection(const Rect& other) const
    {
        // Rectangles that lie apart give a negative size, and those that only touch, such as {0,
        // 0, 10, 10} and {10, 0, 5, 5}, a width of 0. Both become Rect(), without a leftover
        // position.
        const Rect common = FromEdges(Larger(x, other.x), Larger(y, other.y), Smaller(Right(), other.Right()),
                                      Smaller(Bottom(), other.Bottom()));
        return common.IsEmpty() ? Rect() : common;
    }

    Rect Union(const Rect& other) const
    {
        // An empty rectangle must not stretch the result towards its position.
        if (IsEmpty() || other.IsEmpty())
            return IsEmpty() ? other : *this;
        return FromEdges(Smaller(x, other.x), Smaller(y, other.y), Larger(Right(), other.Right()),
                         Larger(Bottom(), other.Bottom()));
    }

    static Rect FromEdges(int left, int top, int right, int bottom) { return {left, top, right - left, bottom - top}; }

private:
    static int Smaller(int a, int b) { return a < b ? a : b; }
    static int Larger(int a, int b) { return a > b ? a : b; }
};

} // namespace platform
