#pragma once

#include "core/services/IKXImage.h"

#include <cstddef>
#include <vector>

class KXImage final : public IKXImage
{
public:
    // Every image of the process is one of these.
    static KXImage* From(IKXImage* image) { return static_cast<KXImage*>(image); }

    bool CreateSurface(int width, int height) override;
    void SetKeepSurface(bool keep) override { m_bKeepSurface = keep; }
    bool CopyFrom(const IKXImage* source) override;
    bool CaptureScreen(const KXRect& screenRect) override;

    bool IsValid() const override { return !m_aryPixels.empty(); }
    KXSize GetSize() const override { return {m_Surface.width, m_Surface.height}; }
    KXHdc GetHdc() override;

    KXImageView GetView() const override { return m_View; }
    void SetView(const KXImageView& view) override { m_View = {view.origin, view.clip.Intersected(GetRect())}; }

    void Flush(uint32_t color, int alpha) override;
    void Fill(const KXRect& rect, uint32_t color, int alpha, int opacity) override;
    void FillGradient(const KXRect& rect, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                      uint32_t bottomRight) override;
    void Line(int x1, int y1, int x2, int y2, uint32_t color, int alpha) override;
    void Draw3dRect(const KXRect& rect, uint32_t topLeft, uint32_t bottomRight, int alpha) override;
    void DrawRoundedRect(const KXRect& rect, double radius, uint32_t color, int alpha, double lineWidth) override;
    void DrawPolyline(std::initializer_list<KXShapePoint> points, double lineWidth, uint32_t color) override;
    void DrawText(const wchar_t* text, KXRect& rect, uint32_t color, IKXFont* font, int flags, int alpha) override;

    uint32_t GetPixel(int x, int y) const override;
    void SetPixel(int x, int y, uint32_t pixel) override;

    void FillAlpha(int alpha, const KXRect& rect) override;
    void ApplyVerticalAlphaRamp(double top, double bottom) override;
    void Desaturate() override;
    void Blur(const KXRect& rect, int radius, int passes) override;
    void DrawDropShadow(const KXRect& body) override;
    KXRect GetDropShadowMargins() const override;

    IMAGE_DRAW_MODES GetDrawMode() const override { return m_nDrawMode; }
    void SetDrawMode(IMAGE_DRAW_MODES mode) override { m_nDrawMode = mode; }
    int GetAlpha() const override { return m_nAlpha; }
    void SetAlpha(int alpha) override;

    void SetFrameSize(KXSize size) override { m_sizeFrame = size; }
    KXSize GetFrameSize() const override { return m_sizeFrame.IsEmpty() ? GetSize() : m_sizeFrame; }
    int GetFrameCount() const override { return IsValid() ? GetWidth() / GetFrameSize().cx : 0; }
    void SetStretchMargins(const KXRect& margins) override { m_rcStretchMargins = margins; }

    bool Draw(IKXImage* target, const KXRect& destination, const KXRect& source) const override;
    bool DrawFrame(IKXImage* target, const KXRect& destination, int frame) const override;
    bool CopyToHdc(KXHdc hdc, const KXRect& destination, const KXRect& source) const override;

    const platform::Surface& GetSurface() const { return m_Surface; }

private:
    uint32_t* GetRow(int y) const { return m_Surface.pixels + static_cast<size_t>(y) * m_Surface.width; }

    // The pixels that drawing into the rectangle reaches.
    KXRect GetArea(const KXRect& rect) const { return rect.Moved(m_View.origin).Intersected(m_View.clip); }
    KXRect GetAreaOrAll(const KXRect& rect) const { return rect.IsEmpty() ? m_View.clip : GetArea(rect); }

    // Calls visit(pixel, x, y), with the position relative to the origin.
    template <class Visit>
    void ForEachPixel(const KXRect& area, Visit visit)
    {
        for (int y = area.top; y < area.bottom; ++y)
        {
            uint32_t* row = GetRow(y);
            for (int x = area.left; x < area.right; ++x)
                visit(row[x], x - m_View.origin.x, y - m_View.origin.y);
        }
    }

    std::vector<uint32_t> m_aryPixels;
    platform::Surface m_Surface;
    KXImageView m_View;
    KXSize m_sizeFrame;
    KXRect m_rcStretchMargins;
    IMAGE_DRAW_MODES m_nDrawMode = IMAGE_DRAW_BLEND;
    int m_nAlpha = kOpaque;
    bool m_bKeepSurface = false;
};
