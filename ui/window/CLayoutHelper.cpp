/*
 * Cuts bands off the sides of a rectangle. Two rectangles carry the state: the full one, fixed by
 * Set, and the remaining one, which shrinks as bands are consumed, so the order of the calls
 * decides the layout. The Layout methods return plain rectangles, while GetLeft, GetTop and
 * GetBottom return a nested helper for the band. CLayoutHelperIndent shrinks the remaining
 * rectangle for the length of a scope.
 */
#include "ui/window/CLayoutHelper.h"

#include <algorithm>

namespace
{
int GetOffsetAcross(int room, int size, bool center)
{
    // A size of 40 in a room of 100 starts at 30. An unclamped size of 20 in a room of 10 starts
    // at -5 and sticks out equally on both sides.
    return center ? (room - size) / 2 : 0;
}
} // namespace

void CLayoutHelper::Set(KXRect rect, int defaultBorder)
{
    m_rcFull = m_rcRemaining = rect;
    m_nDefaultBorder = defaultBorder;
}

int CLayoutHelper::GetUsedHeight(bool includeBottom) const
{
    // With the full rectangle from 0 to 100 and 10 to 80 remaining, this is 10, or 30 with the
    // bottom.
    return m_rcRemaining.top - m_rcFull.top + (includeBottom ? m_rcFull.bottom - m_rcRemaining.bottom : 0);
}

int CLayoutHelper::GetWidth(double fraction, bool ofRemaining) const
{
    return static_cast<int>((ofRemaining ? m_rcRemaining : m_rcFull).Width() * fraction);
}

int CLayoutHelper::GetHeight(double fraction, bool ofRemaining) const
{
    return static_cast<int>((ofRemaining ? m_rcRemaining : m_rcFull).Height() * fraction);
}

void CLayoutHelper::Crop(int left, int top, int right, int bottom)
{
    m_rcRemaining.Deflate({left, top, right, bottom});
}

KXSize CLayoutHelper::ResolveSize(int width, int height, bool noClamp) const
{
    const auto resolve = [noClamp](int size, int room) {
        // A negative size takes the whole room, even with `noClamp`.
        return size < 0 ? room : noClamp ? size : std::min(size, room);
    };
    return {resolve(width, m_rcRemaining.Width()), resolve(height, m_rcRemaining.Height())};
}

KXRect CLayoutHelper::LayoutLeft(int width, int height, int gap, bool center, bool consume, bool noClamp)
{
    const KXSize size = ResolveSize(width, height, noClamp);
    const int top = m_rcRemaining.top + GetOffsetAcross(m_rcRemaining.Height(), size.cy, center);
    const KXRect band(KXPoint(m_rcRemaining.left, top), size);
    if (consume)
        CropLeft(size.cx + ResolveGap(gap));
    return band;
}

KXRect CLayoutHelper::LayoutRight(int width, int height, int gap, bool center, bool consume, bool noClamp)
{
    // Laid out at the left without consuming, then shifted: in a remaining 0 to 100, a width of 30
    // gives 0 to 30, moved by 70. The crop has to wait until the shift has used the old right
    // edge.
    const KXRect atLeft = LayoutLeft(width, height, gap, center, /*consume=*/false, noClamp);
    const KXRect band = atLeft.Moved(m_rcRemaining.right - atLeft.right, 0);
    if (consume)
        CropRight(band.Width() + ResolveGap(gap));
    return band;
}

KXRect CLayoutHelper::LayoutTop(int height, int width, int gap, bool center, bool consume, bool noClamp)
{
    const KXSize size = ResolveSize(width, height, noClamp);
    const int left = m_rcRemaining.left + GetOffsetAcross(m_rcRemaining.Width(), size.cx, center);
    const KXRect band(KXPoint(left, m_rcRemaining.top), size);
    if (consume)
        CropTop(size.cy + ResolveGap(gap));
    return band;
}

KXRect CLayoutHelper::LayoutBottom(int height, int width, int gap, bool center, bool consume, bool noClamp)
{
    const KXRect atTop = LayoutTop(height, width, gap, center, /*consume=*/false, noClamp);
    // The same shift as in LayoutRight, downwards.
    const KXRect band = atTop.Moved(0, m_rcRemaining.bottom - atTop.bottom);
    if (consume)
        CropBottom(band.Height() + ResolveGap(gap));
    return band;
}

KXRect CLayoutHelper::LayoutCenter(int width, int height, int margin, bool noClamp, bool keepAspect) const
{
    // With `keepAspect` the size stays unclamped at first; clamping each side by itself would lose
    // the ratio that the fit below needs.
    KXSize size = ResolveSize(width, height, noClamp || keepAspect);
    if (!noClamp && keepAspect && (size.cx > m_rcRemaining.Width() || size.cy > m_rcRemaining.Height()))
    {
        KXRect fitted = m_rcRemaining;
        KXRect content(size);
        KXRect::AdjustToMaintainAspectRatio(fitted, content, KXRect::FIT_CENTER, /*allowEnlarge=*/false);
        size = fitted.Size();
    }
    // The margin comes off both sides after the fit, so 100 with a margin of 10 leaves 80, still
    // centred.
    size = {size.cx - 2 * margin, size.cy - 2 * margin};
    return {m_rcRemaining.CenterPoint() - KXPoint(size.cx / 2, size.cy / 2), size};
}

CLayoutHelper CLayoutHelper::Over(KXRect band) const
{
    // The copy keeps the full rectangle and the default border, so the nested helper's
    // GetUsedHeight still counts from the top of the outer one.
    CLayoutHelper layout = *this;
    layout.m_rcRemaining = band;
    return layout;
}

CLayoutHelper CLayoutHelper::GetLeft(int width, int gap, bool consume)
{
    // Unclamped, so the band can be wider than what remains.
    return Over(LayoutLeft(width, kAll, gap, /*center=*/false, consume, /*noClamp=*/true));
}

CLayoutHelper CLayoutHelper::GetTop(int height, int gap, bool consume)
{
    return Over(LayoutTop(height, kAll, gap, /*center=*/false, consume, /*noClamp=*/true));
}

CLayoutHelper CLayoutHelper::GetBottom(int height, int gap, bool consume)
{
    return Over(LayoutBottom(height, kAll, gap, /*center=*/false, consume, /*noClamp=*/true));
}

CLayoutHelperIndent::CLayoutHelperIndent(CLayoutHelper& layout, int left, int top, int right, int bottom)
    : m_layout(layout), m_rcIndent(left, top, right, bottom)
{
    m_layout.Crop(left, top, right, bottom);
}

CLayoutHelperIndent::~CLayoutHelperIndent()
{
    // Negative amounts give back just the indent, and what was consumed in between stays consumed:
    // a top of 0 indented by 5 and cropped by 20 is at 25, and returns to 20. The layout is held
    // by reference and must outlive this object.
    m_layout.Crop(-m_rcIndent.left, -m_rcIndent.top, -m_rcIndent.right, -m_rcIndent.bottom);
}
