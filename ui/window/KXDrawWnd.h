#pragma once

#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXFont.h"
#include "ui/window/KXSystemWnd.h"

#include <memory>

class CAnimationHelper;
struct KXPaintRequest;

// A native window that paints through an off-screen buffer, which it lets go when it has been idle for a while.
class KXDrawWnd : public KXSystemWnd
{
public:
    KX_WINDOW_CLASS(KXDrawWnd, KXSystemWnd)

    KXDrawWnd();
    ~KXDrawWnd() override;

    void OnTerminate() override;
    void OnTimer(unsigned id) override;
    void OnDrawSystem(KXHdc hdc, CGRect dirty) override;
    bool OnEraseBkgnd(HDC__*) override { return true; }
    long long WindowProc(unsigned message, long long wParam, long long lParam) override;

    void GetFont(KXFont& font) override;
    // The font is always borrowed.
    void SetFont(IKXFont* font, bool redraw, bool owned) override;

    // Call just before the look changes: the present picture of the rectangle (empty: all) fades out over the new one.
    bool Animate(int durationMs, KXRect rect) override;
    void StopAnimation() override;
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
    bool ServePaintRequest(const KXPaintRequest* request);

    KXFont m_Font;
    std::shared_ptr<CGDIBuffer> m_pBuffer;
    std::unique_ptr<CAnimationHelper> m_pAnimationHelper;
    std::unique_ptr<IKXImage> m_pDialogBack;
};
