#pragma once

#include "core/containers/KXArray.h"
#include "core/services/IKXImage.h"

// Fades scrolled content into its background along the top and the bottom. It lives for one paint: StoreBackground
// comes before the content is drawn, and SoftenEdges after.
class KXSoftEdges
{
public:
    struct CEdge
    {
        std::unique_ptr<IKXImage> m_pImage;
        KXRect m_rcStrip;
    };

    void StoreBackground(IKXImage* source, KXRect area, KXRect clip, bool top, bool bottom);
    void SoftenEdges(IKXImage* target) const;
    // Null when no image can be made.
    CEdge* CreateEdge(IKXImage* source, KXRect strip);

private:
    KXOwnedPtrArray<CEdge> m_aryEdges;
};
