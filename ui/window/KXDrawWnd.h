#pragma once

#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXFont.h"
#include "ui/window/KXSystemWnd.h"

#include <memory>

class CAnimationHelper;

// What the first parameter of a paint request points to.
struct KXPaintRequest
{
    static constexpr unsigned int kMessage = 0x8899;
    static constexpr unsigned int kAlternateMessage = 0x8835;

    // In the receiver's client coordinates.
    KXRect rect;
    // Painted into when there is no target.
    KXHdc context;
    IKXImage* target = nullptr;
    // Where the top left of the rectangle lands.
    KXPoint point;
};

// A native window that paints through an off-screen buffer, which it lets go when it has been idle for a while.
class KXDrawWnd : public KXSystemWnd
{
public:
    static constexpr unsigned int kAnimationTimer = 5001;
    static constexpr unsigned int kReleaseBufferTimer = 5002;

    KXDrawWnd();
    ~KXDrawWnd() override;

    void GetFont(KXFont& font) override;
    // The font is always borrowed.
    void SetFont(IKXFont* font, bool redraw, bool owned) override;

    // Call just before the look changes: the present picture of the rectangle (empty: all) fades out over the new one.
    bool Animate(int durationMs, KXRect rect) override;
    void StopAnimation();
    CAnimationHelper* GetAnimationHelper();

    CGDIBuffer* GetBuffer();
    bool GetHasBuffer() const { return m_pBuffer != nullptr; }
    void ReleaseDrawBuffer();
    // Paints the dirty area (empty: all) into the buffer, and copies it to the context if there is one.
    bool FillWindowBuffer(KXHdc hdc, KXRect dirty);

    virtual bool DrawDialogBack(CGDIBuffer* buffer, const KXRect& rect);
    // False when no ancestor painted; `fallback` then paints the dialog background.
    virtual bool DrawTransparentBack(CGDIBuffer* buffer, const KXRect& rect, bool fallback);
    virtual bool DrawSkinItemBack(CGDIBuffer* buffer, const KXRect& rect, const KXString& section, const KXString& item,
                                  int state);

private:
    KXFont m_Font;
    std::unique_ptr<CGDIBuffer> m_pBuffer;
    std::unique_ptr<CAnimationHelper> m_pAnimationHelper;
    std::unique_ptr<IKXImage> m_pDialogBack;
};
