/*
 * Owns one image and forwards drawing to it, checking for null each time, so a control can draw
 * without asking whether CreateBuffer has succeeded.
 */
#include "ui/window/CGDIBuffer.h"

#include "core/services/Services.h"

bool CGDIBuffer::CreateBuffer(int width, int height)
{
    // The image is made once and configured once; later calls only give it a new surface.
    if (!m_pImage)
    {
        m_pImage.reset(CreateKXImage());
        if (!m_pImage)
            return false;
        m_pImage->SetKeepSurface(true);
    }
    // Dropping the image on failure lets the null test below report the outcome, and no surface of
    // the old size stays in use.
    if (!m_pImage->CreateSurface(width, height))
        DestroyBuffer();
    return m_pImage != nullptr;
}

KXHdc CGDIBuffer::GetHdc() const
{
    return m_pImage ? m_pImage->GetHdc() : KXHdc();
}

void CGDIBuffer::Line(int x1, int y1, int x2, int y2, uint32_t color)
{
    if (m_pImage)
        m_pImage->Line(x1, y1, x2, y2, color);
}

void CGDIBuffer::Draw3dRect(const RECT* rect, uint32_t topLeft, uint32_t bottomRight)
{
    if (m_pImage)
        m_pImage->Draw3dRect(*rect, topLeft, bottomRight);
}

void CGDIBuffer::FillSolidRect(const RECT* rect, uint32_t color)
{
    if (m_pImage)
        m_pImage->Fill(*rect, color);
}

void CGDIBuffer::Flush(uint32_t color, int alpha)
{
    if (m_pImage)
        m_pImage->Flush(color, alpha);
}

KXRect CGDIBuffer::GetInvalidatedBoundingRect() const
{
    return m_pImage ? m_pImage->GetInvalidatedBoundingRect() : KXRect();
}
