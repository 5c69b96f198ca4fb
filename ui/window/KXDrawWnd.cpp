#include "ui/window/KXDrawWnd.h"

#include "core/services/Services.h"
#include "ui/window/CAnimationHelper.h"
#include "ui/window/KXPaintRequest.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXWndBackground.h"

namespace
{

constexpr unsigned kBufferIdleMs = 2500;

} // namespace

KXDrawWnd::KXDrawWnd() = default;

KXDrawWnd::~KXDrawWnd() = default;

void KXDrawWnd::OnTerminate()
{
    ReleaseDrawBuffer();
    KXSystemWnd::OnTerminate();
}

void KXDrawWnd::OnTimer(unsigned id)
{
    if (m_pAnimationHelper && m_pAnimationHelper->ProcessAnimationTimer(id))
        return;
    if (id != TIMER_RELEASE_DRAW_BUFFER)
        return KXSystemWnd::OnTimer(id);
    KillTimer(id);
    ReleaseDrawBuffer();
}

long long KXDrawWnd::WindowProc(unsigned message, long long wParam, long long lParam)
{
    if (message == WM_KX_PAINT_REQUEST || message == WM_KX_HOST_PAINT_REQUEST)
        return ServePaintRequest(reinterpret_cast<const KXPaintRequest*>(wParam));
    if (message == WM_ENABLE)
        Redraw();
    return KXSystemWnd::WindowProc(message, wParam, lParam);
}

bool KXDrawWnd::ServePaintRequest(const KXPaintRequest* request)
{
    if (!request || !FillWindowBuffer({}, request->rect))
        return false;
    const KXRect destination(request->point, request->rect.Size());
    if (request->target)
        CopyImageArea(m_pBuffer->GetImage(), request->target, destination, request->rect);
    else
        m_pBuffer->GetImage()->CopyToHdc(request->context, destination, request->rect);
    return true;
}

void KXDrawWnd::GetFont(KXFont& font)
{
    font.Set(m_Font, /*owned=*/false);
}

void KXDrawWnd::SetFont(IKXFont* font, bool redraw, bool)
{
    m_Font.Set(font, /*owned=*/false);
    if (redraw)
        Redraw();
}

bool KXDrawWnd::Animate(int durationMs, KXRect rect)
{
    if (rect.IsEmpty())
        rect = GetClientRect();
    if (FillWindowBuffer({}, rect))
        GetAnimationHelper()->AnimateFromGDIBuffer(m_pBuffer.get(), rect, durationMs, /*copy=*/true);
    return true;
}

void KXDrawWnd::StopAnimation()
{
    m_pAnimationHelper.reset();
}

CAnimationHelper* KXDrawWnd::GetAnimationHelper()
{
    if (!m_pAnimationHelper)
        m_pAnimationHelper = std::make_unique<CAnimationHelper>(this, TIMER_ANIMATION);
    return m_pAnimationHelper.get();
}

CGDIBuffer* KXDrawWnd::GetBuffer()
{
    if (!m_pBuffer)
        m_pBuffer = std::make_shared<CGDIBuffer>();
    return m_pBuffer.get();
}

void KXDrawWnd::ReleaseDrawBuffer()
{
    m_pBuffer.reset();
    m_pDialogBack.reset();
}

void KXDrawWnd::OnDrawSystem(KXHdc hdc, CGRect dirty)
{
    if (GetWindowState() != EWindowStates::Initialized)
        return;
    const KXWndDeleteProbe probe(this);
    UpdateDrawState(KXMousePoint(this));
    if (probe.Survived())
        FillWindowBuffer(hdc, {dirty.x, dirty.y, dirty.Right(), dirty.Bottom()});
}

bool KXDrawWnd::FillWindowBuffer(KXHdc hdc, KXRect dirty)
{
    const KXRect client = GetClientRect();
    if (!GetBuffer()->CreateBuffer(client))
        return false;
    if (dirty.IsEmpty())
        dirty = client;

    // Drawing runs the owner's code, which may destroy the window while its controls still hold the buffer.
    const std::shared_ptr<CGDIBuffer> buffer = m_pBuffer;
    const KXWndDeleteProbe probe(this);
    buffer->GetImage()->SetClip(dirty);
    const bool drawn = OnDraw(buffer.get(), client, KXMousePoint(this));
    if (probe.GetDeleted() || m_pBuffer != buffer || !buffer->IsValid())
        return false;

    if (drawn)
    {
        if (m_pAnimationHelper)
            m_pAnimationHelper->RenderAnimation(buffer.get());
        const KXRect area = GetIsClipped() ? dirty.Intersected(GetClipRect()) : dirty;
        buffer->GetImage()->CopyToHdc(hdc, area, area);
    }
    buffer->GetImage()->SetClip({});
    SetTimer(TIMER_RELEASE_DRAW_BUFFER, kBufferIdleMs);
    return true;
}

bool KXDrawWnd::DrawDialogBack(CGDIBuffer* buffer, const KXRect& rect)
{
    IKXSkinItem* item = KXSkinningHelpers::GetValidItem(L"Frame", L"DialogBack");
    if (item && (!m_pDialogBack || m_pDialogBack->GetSize() != rect.Size()))
    {
        m_pDialogBack.reset(CreateKXImage());
        if (m_pDialogBack && m_pDialogBack->CreateSurface(rect.Width(), rect.Height()))
        {
            item->Draw(m_pDialogBack.get(), m_pDialogBack->GetRect());
            m_pDialogBack->SetDrawMode(IMAGE_DRAW_COPY);
        }
    }
    if (item && m_pDialogBack && m_pDialogBack->Draw(buffer->GetImage(), rect))
        return true;
    return KXWndBackground::DrawDialogBack(buffer, rect);
}

bool KXDrawWnd::DrawTransparentBack(CGDIBuffer* buffer, const KXRect& rect, bool fallback)
{
    if (KXWndBackground::DrawAncestorBack(this, buffer, rect))
        return true;
    if (fallback)
        DrawDialogBack(buffer, rect);
    return false;
}

bool KXDrawWnd::DrawSkinItemBack(CGDIBuffer* buffer, const KXRect& rect, const KXString& section, const KXString& item,
                                 int state)
{
    IKXSkinItem* skinItem = KXSkinningHelpers::GetValidItem(section, item, /*evenIfDisabled=*/false);
    if (!skinItem)
        return DrawTransparentBack(buffer, rect, /*fallback=*/true);
    if (skinItem->GetHasTransparency())
        DrawTransparentBack(buffer, rect, /*fallback=*/true);
    return skinItem->Draw(buffer->GetImage(), rect, state);
}
