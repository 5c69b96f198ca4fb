#include "host/image/Painter.h"

namespace
{

cairo_surface_t* WrapArea(const platform::Surface& surface, const KXRect& area)
{
    if (area.IsEmpty())
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    auto* firstColumn = reinterpret_cast<unsigned char*>(surface.pixels + area.left);
    return cairo_image_surface_create_for_data(firstColumn + static_cast<long>(area.top) * surface.stride,
                                               CAIRO_FORMAT_ARGB32, area.Width(), area.Height(), surface.stride);
}

double ToFraction(int channel)
{
    return channel / 255.0;
}

} // namespace

Painter::Painter(const platform::Surface& surface, const KXImageView& view)
{
    cairo_surface_t* target = WrapArea(surface, view.clip);
    m_pContext = cairo_create(target);
    cairo_surface_destroy(target);
    cairo_translate(m_pContext, view.origin.x - view.clip.left, view.origin.y - view.clip.top);
}

void Painter::SetColor(uint32_t color, int alpha)
{
    cairo_set_source_rgba(m_pContext, ToFraction(GetRed(color)), ToFraction(GetGreen(color)),
                          ToFraction(GetBlue(color)), ToFraction(alpha));
}

void Painter::DrawPixels(const platform::Surface& source, const KXRect& area, const KXRect& destination,
                         IMAGE_DRAW_MODES mode, int alpha)
{
    if (area.IsEmpty() || destination.IsEmpty())
        return;
    cairo_save(m_pContext);
    cairo_rectangle(m_pContext, destination.left, destination.top, destination.Width(), destination.Height());
    cairo_clip(m_pContext);
    cairo_translate(m_pContext, destination.left, destination.top);
    cairo_scale(m_pContext, static_cast<double>(destination.Width()) / area.Width(),
                static_cast<double>(destination.Height()) / area.Height());

    // With only the area wrapped and its edge repeated, no neighbouring frame bleeds in.
    cairo_surface_t* wrapped = WrapArea(source, area);
    cairo_set_source_surface(m_pContext, wrapped, 0, 0);
    cairo_surface_destroy(wrapped);
    cairo_pattern_set_extend(cairo_get_source(m_pContext), CAIRO_EXTEND_PAD);
    cairo_set_operator(m_pContext, mode == IMAGE_DRAW_COPY ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(m_pContext, ToFraction(alpha));
    cairo_restore(m_pContext);
}
