/*
 * Keeps pictures of the background strips along the top and the bottom of an area, each with a
 * vertical alpha ramp, and later draws them over the content so that it fades out towards the
 * edge. Each call of StoreBackground first drops the strips of the call before, even when it then
 * has nothing to store.
 */
#include "ui/report/KXSoftEdges.h"

#include "core/services/Services.h"
#include "ui/window/CLayoutHelper.h"

namespace
{

constexpr int kStripHeight = 4;
constexpr double kOuterAlpha = 1.0;
constexpr double kInnerAlpha = 0.2;

} // namespace

void KXSoftEdges::StoreBackground(IKXImage* source, KXRect area, KXRect clip, bool top, bool bottom)
{
    m_aryEdges.RemoveAll();
    if (!source || area.IsEmpty())
        return;

    const auto store = [&](const KXRect& strip, double firstAlpha, double lastAlpha) {
        if (CEdge* edge = strip.Intersects(clip) ? CreateEdge(source, strip) : nullptr)
            edge->m_pImage->ApplyVerticalAlphaRamp(firstAlpha, lastAlpha);
    };
    // Full alpha lies at the outer edge and falls to 0.2 inwards, so the bottom strip takes the
    // two values in reverse. The layout clamps: an area 3 high gets a strip of 3, not 4.
    if (top)
        store(CLayoutHelper(area).LayoutTop(kStripHeight), kOuterAlpha, kInnerAlpha);
    if (bottom)
        store(CLayoutHelper(area).LayoutBottom(kStripHeight), kInnerAlpha, kOuterAlpha);
}

KXSoftEdges::CEdge* KXSoftEdges::CreateEdge(IKXImage* source, KXRect strip)
{
    std::unique_ptr<IKXImage> image(CreateKXImage());
    if (!image || !image->CreateSurface(strip.Width(), strip.Height()))
        return nullptr;
    CopyImageArea(source, image.get(), image->GetRect(), strip.Moved(source->GetOrigin()));
    return m_aryEdges.Add(std::make_unique<CEdge>(CEdge{std::move(image), strip}));
}

void KXSoftEdges::SoftenEdges(IKXImage* target) const
{
    if (!target)
        return;
    for (const CEdge* edge : m_aryEdges)
        edge->m_pImage->Draw(target, edge->m_rcStrip);
}
