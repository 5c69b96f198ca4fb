#pragma once

// Points, sizes and rectangles in pixels, with y growing downwards.

struct tagPOINT
{
    int x;
    int y;
};
using POINT = tagPOINT;

struct tagRECT
{
    int left;
    int top;
    int right;
    int bottom;
};
using RECT = tagRECT;

struct KXSize
{
    int cx = 0;
    int cy = 0;

    constexpr KXSize() = default;
    constexpr KXSize(int width, int height) : cx(width), cy(height) {}

    constexpr bool IsEmpty() const { return cx <= 0 || cy <= 0; }
    constexpr bool operator==(const KXSize&) const = default;
};

struct KXPoint : POINT
{
    constexpr KXPoint() : POINT{0, 0} {}
    constexpr KXPoint(int atX, int atY) : POINT{atX, atY} {}
    constexpr KXPoint(const POINT& point) : POINT(point) {}

    constexpr void Offset(int dx, int dy) { *this += KXPoint(dx, dy); }

    constexpr KXPoint operator-() const { return {-x, -y}; }
    constexpr KXPoint operator+(KXPoint other) const { return {x + other.x, y + other.y}; }
    constexpr KXPoint operator-(KXPoint other) const { return {x - other.x, y - other.y}; }
    constexpr KXPoint& operator+=(KXPoint other) { return *this = *this + other; }
    constexpr KXPoint& operator-=(KXPoint other) { return *this = *this - other; }
    constexpr bool operator==(const KXPoint& other) const { return x == other.x && y == other.y; }
};

// The right and bottom edges lie outside the rectangle. Verbs change it; participles return a changed copy.
struct KXRect : RECT
{
    constexpr KXRect() : RECT{0, 0, 0, 0} {}
    constexpr KXRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr KXRect(const RECT& rect) : RECT(rect) {}
    constexpr KXRect(KXPoint at, KXSize size) : RECT{at.x, at.y, at.x + size.cx, at.y + size.cy} {}
    constexpr KXRect(KXPoint topLeft, KXPoint bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}
    constexpr explicit KXRect(KXSize size) : RECT{0, 0, size.cx, size.cy} {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr KXSize Size() const { return {Width(), Height()}; }
    constexpr KXPoint TopLeft() const { return {left, top}; }
    constexpr KXPoint BottomRight() const { return {right, bottom}; }
    constexpr KXPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }

    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(KXPoint point) const
    {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    constexpr bool Contains(const KXRect& other) const
    {
        return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
    }
    constexpr bool Intersects(const KXRect& other) const { return !Intersected(other).IsEmpty(); }

    constexpr KXRect Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    constexpr KXRect Moved(KXPoint by) const { return Moved(by.x, by.y); }
    constexpr KXRect Inflated(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
    constexpr KXRect Deflated(int dx, int dy) const { return Inflated(-dx, -dy); }

    // Each edge moved inwards by the same edge of `margins`.
    constexpr KXRect Deflated(const KXRect& margins) const
    {
        return {left + margins.left, top + margins.top, right - margins.right, bottom - margins.bottom};
    }

    // All zero when the two do not overlap.
    constexpr KXRect Intersected(const KXRect& other) const
    {
        const KXRect overlap(Max(left, other.left), Max(top, other.top), Min(right, other.right),
                             Min(bottom, other.bottom));
        return overlap.IsEmpty() ? KXRect() : overlap;
    }

    // The smallest rectangle around both; an empty one adds nothing.
    constexpr KXRect United(const KXRect& other) const
    {
        if (other.IsEmpty())
            return *this;
        if (IsEmpty())
            return other;
        return {Min(left, other.left), Min(top, other.top), Max(right, other.right), Max(bottom, other.bottom)};
    }

    // With its corners swapped as needed to make width and height non-negative.
    constexpr KXRect Normalized() const
    {
        return {Min(left, right), Min(top, bottom), Max(left, right), Max(top, bottom)};
    }

    // A rectangle of that size in the middle of this one.
    constexpr KXRect Centered(KXSize size) const
    {
        return {KXPoint(left + (Width() - size.cx) / 2, top + (Height() - size.cy) / 2), size};
    }

    constexpr void SetEmpty() { *this = {}; }
    constexpr void Offset(int dx, int dy) { *this = Moved(dx, dy); }
    constexpr void Offset(KXPoint by) { *this = Moved(by); }
    constexpr void MoveTo(KXPoint topLeft) { *this = {topLeft, Size()}; }
    constexpr void Inflate(int dx, int dy) { *this = Inflated(dx, dy); }
    constexpr void Deflate(int dx, int dy) { *this = Deflated(dx, dy); }
    constexpr void Deflate(const KXRect& margins) { *this = Deflated(margins); }
    constexpr void Intersect(const KXRect& other) { *this = Intersected(other); }
    constexpr void Unite(const KXRect& other) { *this = United(other); }
    constexpr void Normalize() { *this = Normalized(); }

    // Where fitted content lies, or which part of cropped content is kept.
    enum EAspectPositions
    {
        FIT_CENTER,
        FIT_TOP_LEFT,
        FIT_TOP,
        FIT_TOP_RIGHT,
        FIT_LEFT,
        FIT_RIGHT,
        FIT_BOTTOM_LEFT,
        FIT_BOTTOM,
        FIT_BOTTOM_RIGHT,
        CROP_CENTER,
        CROP_TOP_LEFT,
        CROP_TOP,
        CROP_TOP_RIGHT,
        CROP_LEFT,
        CROP_RIGHT,
        CROP_BOTTOM_LEFT,
        CROP_BOTTOM,
        CROP_BOTTOM_RIGHT
    };

    // A FIT position shrinks `bounds` to the shape of `content`; a CROP position cuts `content` to the shape of
    // `bounds`. Does nothing when either is empty.
    static void AdjustToMaintainAspectRatio(KXRect& bounds, KXRect& content, int position, bool allowEnlarge);

    // Returns the pixels cut from one side.
    int CropToMaintainAspectRatio(double ratio, int position);

    // Moves without resizing, until wholly inside the bounds or else until touching them. True when it moved.
    bool OffsetRectIntoBounds(KXRect bounds, bool wholly);

    constexpr bool operator==(const KXRect& other) const
    {
        return TopLeft() == other.TopLeft() && BottomRight() == other.BottomRight();
    }

private:
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr int Max(int a, int b) { return a < b ? b : a; }
};
