#pragma once

#include "core/services/Geometry.h"

// Carves bands off a rectangle. For every band: a negative size is all that remains in that direction, `center` centres
// the band across, `consume` takes it and the gap from what remains, and without `noClamp` it is cut to what remains.
class CLayoutHelper
{
public:
    // As a gap: the default border.
    static constexpr int kDefaultGap = 0x7fffffff;
    // As a size: all that remains.
    static constexpr int kAll = -1;

    CLayoutHelper() = default;
    explicit CLayoutHelper(KXRect rect) : m_rcFull(rect), m_rcRemaining(rect) {}
    CLayoutHelper(const CLayoutHelper&) = default;
    CLayoutHelper& operator=(const CLayoutHelper&) = default;
    virtual ~CLayoutHelper() = default;

    void Set(KXRect rect, int defaultBorder);
    void SetDefaultBorderWidth(int border) { m_nDefaultBorder = border; }

    const KXRect& GetFullRect() const { return m_rcFull; }
    const KXRect& GetRemainingRect() const { return m_rcRemaining; }
    void SetRemainingRect(KXRect rect) { m_rcRemaining = rect; }
    int GetUsedHeight(bool includeBottom) const;
    int GetWidth(double fraction = 1.0, bool ofRemaining = true) const;
    int GetHeight(double fraction = 1.0, bool ofRemaining = true) const;

    // Negative amounts grow what remains.
    void Crop(int left, int top, int right, int bottom);
    void CropLeft(int amount) { Crop(amount, 0, 0, 0); }
    void CropTop(int amount) { Crop(0, amount, 0, 0); }
    void CropRight(int amount) { Crop(0, 0, amount, 0); }
    void CropBottom(int amount) { Crop(0, 0, 0, amount); }
    void CropAll(int amount) { Crop(amount, amount, amount, amount); }
    void CropTopAndBottom(int amount) { Crop(0, amount, 0, amount); }

    KXRect LayoutLeft(int width, int height = kAll, int gap = kDefaultGap, bool center = false, bool consume = true,
                      bool noClamp = false);
    KXRect LayoutRight(int width, int height = kAll, int gap = kDefaultGap, bool center = false, bool consume = true,
                       bool noClamp = false);
    KXRect LayoutTop(int height, int width = kAll, int gap = kDefaultGap, bool center = false, bool consume = true,
                     bool noClamp = false);
    KXRect LayoutBottom(int height, int width = kAll, int gap = kDefaultGap, bool center = false, bool consume = true,
                        bool noClamp = false);
    // Consumes nothing. The margin is taken off every side of the given size.
    KXRect LayoutCenter(int width, int height, int margin = 0, bool noClamp = true, bool keepAspect = false) const;
    KXRect LayoutRemaining() const { return m_rcRemaining; }

    // Layouts over a band, with this one's full rectangle and default border.
    CLayoutHelper GetLeft(int width, int gap = kDefaultGap, bool consume = true);
    CLayoutHelper GetTop(int height, int gap = kDefaultGap, bool consume = true);
    CLayoutHelper GetBottom(int height, int gap = kDefaultGap, bool consume = true);

private:
    int ResolveGap(int gap) const { return gap == kDefaultGap ? m_nDefaultBorder : gap; }
    KXSize ResolveSize(int width, int height, bool noClamp) const;
    CLayoutHelper Over(KXRect band) const;

    KXRect m_rcFull;
    KXRect m_rcRemaining;
    int m_nDefaultBorder = 0;
};

// Crops a layout for the length of a scope.
class CLayoutHelperIndent
{
public:
    CLayoutHelperIndent(CLayoutHelper& layout, int left, int top = 0, int right = 0, int bottom = 0);
    ~CLayoutHelperIndent();
    CLayoutHelperIndent(const CLayoutHelperIndent&) = delete;
    CLayoutHelperIndent& operator=(const CLayoutHelperIndent&) = delete;

protected:
    CLayoutHelper& m_layout;

private:
    KXRect m_rcIndent;
};
