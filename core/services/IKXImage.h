#pragma once

#include "core/services/IFontManager.h"
#include "core/services/KXHdc.h"

#include <initializer_list>

// How an image lands on another one.
enum IMAGE_DRAW_MODES : int
{
    // Its pixels replace the target's.
    IMAGE_DRAW_COPY = 1,
    // It is laid over the target, by the alpha of its pixels and its constant alpha. New images do this.
    IMAGE_DRAW_BLEND = 32
};

// A position between pixels, for smooth shapes: (0.5, 0.5) is the middle of the first pixel.
struct KXShapePoint
{
    double x;
    double y;
};

// The origin and the clip of an image, both counted from its top-left pixel.
struct KXImageView
{
    KXPoint origin;
    KXRect clip;
};

// Pixels to draw on and to draw from. Its creator deletes it; one thread uses it at a time.
//
// Every position that is drawn to, also by IKXFont::DrawText and SetPixel, is relative to the origin, and nothing is
// drawn outside the clip. Source rectangles and GetRect count from the top-left pixel. Without a surface every
// operation does nothing.
class IKXImage
{
public:
    virtual ~IKXImage() = default;

    // Makes a transparent surface, with the origin at its corner, no clip and one frame. False leaves none.
    virtual bool CreateSurface(int width, int height) = 0;
    // For buffers that are painted again and again: CreateSurface then keeps the pixels when the size is the same.
    virtual void SetKeepSurface(bool keep) = 0;
    // Takes the pixels, frames, stretch margins, drawing mode and constant alpha of the source.
    virtual bool CopyFrom(const IKXImage* source) = 0;
    // Makes a surface showing that part of the screen.
    virtual bool CaptureScreen(const KXRect& screenRect) = 0;

    virtual bool IsValid() const = 0;
    virtual KXSize GetSize() const = 0;
    int GetWidth() const { return GetSize().cx; }
    int GetHeight() const { return GetSize().cy; }
    KXRect GetRect() const { return KXRect(GetSize()); }
    // Its pixels as a destination, good until the surface is made anew.
    virtual KXHdc GetHdc() = 0;

    virtual KXImageView GetView() const = 0;
    virtual void SetView(const KXImageView& view) = 0;
    KXPoint GetOrigin() const { return GetView().origin; }
    void SetOrigin(KXPoint origin) { SetView({origin, GetView().clip}); }
    // The area that drawing reaches, relative to the origin.
    KXRect GetClip() const { return GetView().clip.Moved(-GetOrigin()); }
    // An empty rectangle removes the clip. To narrow it for a while, use KXClipScope.
    void SetClip(const KXRect& rect) { SetView({GetOrigin(), rect.IsEmpty() ? GetRect() : rect.Moved(GetOrigin())}); }
    KXRect GetInvalidatedBoundingRect() const { return GetClip(); }

    // Sets every pixel to the colour with that alpha.
    virtual void Flush(uint32_t color, int alpha) = 0;
    // Sets the pixels to the colour with that alpha; below full opacity, only that far towards it.
    virtual void Fill(const KXRect& rect, uint32_t color, int alpha = kOpaque, int opacity = kOpaque) = 0;
    // Blends smoothly between the colours of the four corners.
    virtual void FillGradient(const KXRect& rect, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                              uint32_t bottomRight) = 0;
    // One pixel wide; the end point is left out.
    virtual void Line(int x1, int y1, int x2, int y2, uint32_t color, int alpha = kOpaque) = 0;
    // A frame just inside the rectangle: one pixel wide for each whole step of the display's scale.
    virtual void Draw3dRect(const KXRect& rect, uint32_t topLeft, uint32_t bottomRight, int alpha = kOpaque) = 0;
    // Filled or, with a line width, outlined on its inside.
    virtual void DrawRoundedRect(const KXRect& rect, double radius, uint32_t color, int alpha = kOpaque,
                                 double lineWidth = 0) = 0;
    // With round ends and joints.
    virtual void DrawPolyline(std::initializer_list<KXShapePoint> points, double lineWidth, uint32_t color) = 0;

    // Draws as much of the text as the rectangle holds, by TEXT_FLAGS, and leaves in it the area that the text took:
    // its whole width when the text was cut. A null font is the default one.
    virtual void DrawText(const wchar_t* text, KXRect& rect, uint32_t color, IKXFont* font = nullptr, int flags = 0,
                          int alpha = kOpaque) = 0;

    // Pixels are 0xAARRGGBB, not premultiplied; 0 outside the image.
    virtual uint32_t GetPixel(int x, int y) const = 0;
    virtual void SetPixel(int x, int y, uint32_t pixel) = 0;

    // Gives every pixel of the rectangle that alpha. An empty rectangle means all.
    virtual void FillAlpha(int alpha, const KXRect& rect = {}) = 0;
    // Scales the alpha of each row, evenly from `top` in the first to `bottom` in the last (both 0 to 1).
    virtual void ApplyVerticalAlphaRamp(double top, double bottom) = 0;
    virtual void Desaturate() = 0;
    // As through frosted glass. An empty rectangle means all.
    virtual void Blur(const KXRect& rect, int radius, int passes) = 0;
    // Shades the pixels around the body, as far out as the margins say.
    virtual void DrawDropShadow(const KXRect& body) = 0;
    virtual KXRect GetDropShadowMargins() const = 0;

    virtual IMAGE_DRAW_MODES GetDrawMode() const = 0;
    virtual void SetDrawMode(IMAGE_DRAW_MODES mode) = 0;
    // The constant alpha, 0 to 255, with which the image is drawn into others.
    virtual int GetAlpha() const = 0;
    virtual void SetAlpha(int alpha) = 0;

    // An image list or a skin item is a strip of frames of one size, side by side.
    virtual void SetFrameSize(KXSize size) = 0;
    virtual KXSize GetFrameSize() const = 0;
    virtual int GetFrameCount() const = 0;
    // The rim of each frame that keeps its size when the frame is stretched.
    virtual void SetStretchMargins(const KXRect& margins) = 0;

    // These scale to the destination, and return false when an image is missing or has no surface.
    virtual bool Draw(IKXImage* target, const KXRect& destination, const KXRect& source) const = 0;
    bool Draw(IKXImage* target, const KXRect& destination) const { return Draw(target, destination, GetRect()); }
    // Stretches one frame, keeping its margins. False too when there is no such frame.
    virtual bool DrawFrame(IKXImage* target, const KXRect& destination, int frame) const = 0;
    virtual bool CopyToHdc(KXHdc hdc, const KXRect& destination, const KXRect& source) const = 0;
};

// Narrows the clip to a rectangle, even to nothing, and puts clip and origin back at the end of the scope.
class KXClipScope
{
public:
    KXClipScope(IKXImage* image, const KXRect& rect) : m_pImage(image), m_View(image->GetView())
    {
        image->SetView({m_View.origin, m_View.clip.Intersected(rect.Moved(m_View.origin))});
    }
    ~KXClipScope() { m_pImage->SetView(m_View); }
    KXClipScope(const KXClipScope&) = delete;
    KXClipScope& operator=(const KXClipScope&) = delete;

private:
    IKXImage* m_pImage;
    KXImageView m_View;
};

// Draws the source as IMAGE_DRAW_COPY does, whatever its own mode.
inline bool CopyImageArea(IKXImage* source, IKXImage* target, const KXRect& destination, const KXRect& area)
{
    const IMAGE_DRAW_MODES mode = source->GetDrawMode();
    source->SetDrawMode(IMAGE_DRAW_COPY);
    const bool drawn = source->Draw(target, destination, area);
    source->SetDrawMode(mode);
    return drawn;
}

// Images kept by name for every module of the process. Main thread only.
class IKXImageCache
{
public:
    // Keeps a copy in place of what the name had; a null image removes it.
    virtual void Store(const wchar_t* name, const IKXImage* image) = 0;
    // Null when there is none. The cache keeps the image.
    virtual IKXImage* Find(const wchar_t* name) = 0;

protected:
    ~IKXImageCache() = default;
};
