/*
 * Fits one rectangle into another's shape, crops to a ratio, and shifts a rectangle into bounds.
 * Positions become a pair of anchors, one for each axis, so the helpers work on a single axis at a
 * time.
 */
#include "core/services/Geometry.h"

#include <cmath>

namespace
{

enum class Anchor
{
    Start,
    Middle,
    End
};

struct Anchors
{
    Anchor horizontal;
    Anchor vertical;
};

// `position` counts from FIT_CENTER or from CROP_CENTER; anything unknown is the centre.
Anchors GetAnchors(int position)
{
    using enum Anchor;
    // Indexed in the order shared by the FIT and CROP values: CROP_TOP less CROP_CENTER is 2,
    // which gives Middle, Start.
    constexpr Anchors kAnchors[] = {{Middle, Middle}, {Start, Start}, {Middle, Start}, {End, Start}, {Start, Middle},
                                    {End, Middle},    {Start, End},   {Middle, End},   {End, End}};
    return kAnchors[position >= 0 && position <= KXRect::FIT_BOTTOM_RIGHT ? position : 0];
}

int GetOffset(Anchor anchor, int slack)
{
    // An odd slack rounds up for a positive value: 5 puts 3 pixels before the content and 2 after.
    return anchor == Anchor::Start ? 0 : anchor == Anchor::End ? slack : (slack + 1) / 2;
}

int Cut(int& start, int& end, double excess, Anchor kept)
{
    // In the middle, the amount is for one side: an excess of 100 takes 50 from both ends and
    // returns 50.
    const int amount = static_cast<int>(std::lround(kept == Anchor::Middle ? excess / 2 : excess));
    if (kept != Anchor::Start)
        start += amount;
    if (kept != Anchor::End)
        end -= amount;
    return amount;
}

int GetShiftIntoBounds(int start, int end, int boundsStart, int boundsEnd, bool wholly)
{
    // Swapping the edges turns "inside" into "touching". For 0 to 10 and bounds 20 to 30, wholly
    // shifts by 20, otherwise by 10.
    const int leading = wholly ? start : end;
    const int trailing = wholly ? end : start;
    // Tested first, so with wholly a rectangle longer than the bounds that starts before them is
    // aligned to their start.
    if (leading < boundsStart)
        return boundsStart - leading;
    return trailing > boundsEnd ? boundsEnd - trailing : 0;
}

} // namespace

void KXRect::AdjustToMaintainAspectRatio(KXRect& bounds, KXRect& content, int position, bool allowEnlarge)
{
    if (bounds.IsEmpty() || content.IsEmpty())
        return;
    const double width = bounds.Width();
    const double height = bounds.Height();
    if (position >= CROP_CENTER && position <= CROP_BOTTOM_RIGHT)
    {
        content.CropToMaintainAspectRatio(width / height, position);
        return;
    }

    // The smaller scale keeps both sides within the bounds. Content of 100x100 in 200x100 keeps
    // scale 1 and, centred, lies from x 50 to 150.
    double scale = std::fmin(height / content.Height(), width / content.Width());
    if (!allowEnlarge)
        scale = std::fmin(scale, 1);
    const KXSize size(static_cast<int>(content.Width() * scale + 0.5),
                      static_cast<int>(content.Height() * scale + 0.5));
    const Anchors anchors = GetAnchors(position);
    const KXPoint offset(GetOffset(anchors.horizontal, bounds.Width() - size.cx),
                         GetOffset(anchors.vertical, bounds.Height() - size.cy));
    bounds = KXRect(bounds.TopLeft() + offset, size);
}

int KXRect::CropToMaintainAspectRatio(double ratio, int position)
{
    // Written as a negation so that NaN is refused as well.
    if (!(ratio > 0))
        return 0;
    const Anchors anchors = GetAnchors(position - CROP_CENTER);
    const double width = Width();
    // A 400x100 rectangle cropped to ratio 2 is too wide by 200 and loses width; a narrower shape
    // loses height instead.
    if (width / Max(Height(), 1) > ratio)
        return Cut(left, right, width - Height() * ratio, anchors.horizontal);
    return Cut(top, bottom, Height() - width / ratio, anchors.vertical);
}

bool KXRect::OffsetRectIntoBounds(KXRect bounds, bool wholly)
{
    const KXPoint shift(GetShiftIntoBounds(left, right, bounds.left, bounds.right, wholly),
                        GetShiftIntoBounds(top, bottom, bounds.top, bounds.bottom, wholly));
    Offset(shift);
    return shift != KXPoint();
}
