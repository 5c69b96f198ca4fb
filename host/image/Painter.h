#pragma once

#include "core/services/IKXImage.h"

#include <cairo.h>

// A Cairo context on the pixels inside a view's clip, with the view's origin.
class Painter
{
public:
    Painter(const platform::Surface& surface, const KXImageView& view);
    ~Painter() { cairo_destroy(m_pContext); }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    operator cairo_t*() const { return m_pContext; }

    void SetColor(uint32_t color, int alpha);
    // Scales an area of the source, which must lie inside it, onto the destination.
    void DrawPixels(const platform::Surface& source, const KXRect& area, const KXRect& destination,
                    IMAGE_DRAW_MODES mode, int alpha);

private:
    cairo_t* m_pContext;
};
