#pragma once

#include "core/services/IKXImage.h"

#include <memory>

// The off-screen surface that windows and controls draw into. Without an image every operation does nothing.
class CGDIBuffer
{
public:
    // Makes the image, or gives the one it has a surface of that size. A failure leaves no image.
    bool CreateBuffer(int width, int height);
    bool CreateBuffer(const KXRect& rect) { return CreateBuffer(rect.Width(), rect.Height()); }
    void DestroyBuffer() { m_pImage.reset(); }

    IKXImage* GetImage() const { return m_pImage.get(); }
    bool IsValid() const { return m_pImage && m_pImage->IsValid(); }
    KXHdc GetHdc() const;

    // There is no state to keep: both only tell whether the buffer can be drawn into.
    bool SaveDC() const { return IsValid(); }
    bool RestoreDC() const { return IsValid(); }

    // The end point is left out.
    void Line(int x1, int y1, int x2, int y2, uint32_t color);
    void Draw3dRect(const RECT* rect, uint32_t topLeft, uint32_t bottomRight);
    void FillSolidRect(const RECT* rect, uint32_t color);
    void Flush(uint32_t color, int alpha);

    // The area that this paint can change, in the coordinates of the control that is drawing.
    KXRect GetInvalidatedBoundingRect() const;
    bool GetRectInvalidated(const KXRect& rect) const { return GetInvalidatedBoundingRect().Intersects(rect); }

private:
    std::unique_ptr<IKXImage> m_pImage;
};
