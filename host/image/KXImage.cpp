#include "host/image/KXImage.h"

#include "host/image/Painter.h"
#include "host/image/Pixels.h"
#include "platform/Screen.h"

#include <array>
#include <new>

namespace
{

// The most that Cairo can address.
constexpr int kMaxSide = 32767;

using Cuts = std::array<int, 4>;

// Margins that do not fit share what there is.
Cuts CutSpan(int start, int end, int leading, int trailing)
{
    if (leading + trailing <= end - start)
        return {start, start + leading, end - trailing, end};
    const int middle = start + (end - start) * leading / (leading + trailing);
    return {start, middle, middle, end};
}

// Cuts the source to the bounds, and the destination in proportion.
void LimitSource(const KXRect& bounds, KXRect& source, KXRect& destination)
{
    const KXRect kept = source.Intersected(bounds);
    if (!kept.IsEmpty() && kept != source)
    {
        const auto mapX = [&](long long x) { return (x - source.left) * destination.Width() / source.Width(); };
        const auto mapY = [&](long long y) { return (y - source.top) * destination.Height() / source.Height(); };
        destination =
            KXRect(mapX(kept.left), mapY(kept.top), mapX(kept.right), mapY(kept.bottom)).Moved(destination.TopLeft());
    }
    source = kept;
}

} // namespace

bool KXImage::CreateSurface(int width, int height)
{
    if (!m_bKeepSurface || GetSize() != KXSize(width, height))
    {
        m_aryPixels = std::vector<uint32_t>();
        m_Surface = {};
        if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide)
        {
            try
            {
                m_aryPixels.resize(static_cast<size_t>(width) * height);
                m_Surface = {m_aryPixels.data(), width, height, width * static_cast<int>(sizeof(uint32_t))};
            }
            catch (const std::bad_alloc&)
            {
                // The image stays without a surface, and the result says so.
            }
        }
    }
    m_View = {{}, GetRect()};
    m_sizeFrame = {};
    m_rcStretchMargins = {};
    return IsValid();
}

bool KXImage::CopyFrom(const IKXImage* source)
{
    if (source == this)
        return IsValid();
    const KXSize size = source ? source->GetSize() : KXSize();
    if (!CreateSurface(size.cx, size.cy))
        return false;
    const auto& other = static_cast<const KXImage&>(*source);
    std::copy(other.m_aryPixels.begin(), other.m_aryPixels.end(), m_aryPixels.begin());
    m_sizeFrame = other.m_sizeFrame;
    m_rcStretchMargins = other.m_rcStretchMargins;
    m_nDrawMode = other.m_nDrawMode;
    m_nAlpha = other.m_nAlpha;
    return true;
}

bool KXImage::CaptureScreen(const KXRect& screenRect)
{
    if (CreateSurface(screenRect.Width(), screenRect.Height()) &&
        !platform::Screen::Capture({screenRect.left, screenRect.top}, m_Surface))
        CreateSurface(0, 0);
    return IsValid();
}

KXHdc KXImage::GetHdc()
{
    return IsValid() ? KXHdc{&m_Surface, {0, 0, GetWidth(), GetHeight()}} : KXHdc();
}

void KXImage::SetAlpha(int alpha)
{
    m_nAlpha = std::clamp(alpha, kTransparent, kOpaque);
}

uint32_t KXImage::GetPixel(int x, int y) const
{
    const KXPoint at = m_View.origin + KXPoint(x, y);
    return GetRect().Contains(at) ? pixels::Unpremultiply(GetRow(at.y)[at.x]) : 0;
}

void KXImage::SetPixel(int x, int y, uint32_t pixel)
{
    const KXPoint at = m_View.origin + KXPoint(x, y);
    if (m_View.clip.Contains(at))
        GetRow(at.y)[at.x] = pixels::Premultiply(pixel);
}

bool KXImage::Draw(IKXImage* target, const KXRect& destination, const KXRect& source) const
{
    if (!IsValid() || !target || !target->IsValid())
        return false;
    KXRect from = source;
    KXRect to = destination;
    LimitSource(GetRect(), from, to);
    Painter(From(target)->m_Surface, target->GetView()).DrawPixels(m_Surface, from, to, m_nDrawMode, m_nAlpha);
    return true;
}

bool KXImage::DrawFrame(IKXImage* target, const KXRect& destination, int frame) const
{
    if (frame < 0 || frame >= GetFrameCount() || !target || !target->IsValid())
        return false;
    if (!destination.Intersects(target->GetClip()))
        return true;

    const KXSize size = GetFrameSize();
    const KXRect source = KXRect(KXPoint(frame * size.cx, 0), size).Intersected(GetRect());
    const KXRect& rim = m_rcStretchMargins;
    const Cuts fromX = CutSpan(source.left, source.right, rim.left, rim.right);
    const Cuts fromY = CutSpan(source.top, source.bottom, rim.top, rim.bottom);
    const Cuts toX = CutSpan(destination.left, destination.right, rim.left, rim.right);
    const Cuts toY = CutSpan(destination.top, destination.bottom, rim.top, rim.bottom);

    Painter painter(From(target)->m_Surface, target->GetView());
    for (size_t y = 0; y + 1 < fromY.size(); ++y)
    {
        for (size_t x = 0; x + 1 < fromX.size(); ++x)
            painter.DrawPixels(m_Surface, {fromX[x], fromY[y], fromX[x + 1], fromY[y + 1]},
                               {toX[x], toY[y], toX[x + 1], toY[y + 1]}, m_nDrawMode, m_nAlpha);
    }
    return true;
}

bool KXImage::CopyToHdc(KXHdc hdc, const KXRect& destination, const KXRect& source) const
{
    if (!IsValid() || !hdc.m_pContext || !hdc.m_pContext->pixels)
        return false;
    KXRect from = source;
    KXRect to = destination;
    LimitSource(GetRect(), from, to);
    const platform::Surface& surface = *hdc.m_pContext;
    Painter(surface, {{}, {0, 0, surface.width, surface.height}})
        .DrawPixels(m_Surface, from, to, IMAGE_DRAW_COPY, kOpaque);
    return true;
}
