/*
 * Draws a scrollbar from skin items or plain colours and turns presses, drags, timers and the
 * wheel into positions. Update stores a scroll record, shows or hides the bar and redraws it;
 * OnDraw then places the thumb in m_rcThumb, which the hit tests and the drag arithmetic read
 * back. A press sets the grab mode, and UpdatePosition turns that mode into a target for
 * SetPosition, which stores it and fires the event. The handler may destroy the bar, so code that
 * goes on using it after such a call asks a KXWndDeleteProbe first.
 */
#include "ui/controls/KXScrollbar.h"

#include "core/services/IKXSkinning.h"
#include "core/services/Services.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXKeyboard.h"
#include "ui/window/KXUIGlobals.h"
#include "ui/window/KXWndTools.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
enum Timers : unsigned
{
    kTrackTimer = 100,
    kArrowTimer = 101,
    kEnlargeTimer = 102,
};
// A press acts at once; the long first delay keeps a short click to that single step before the
// quick repeats begin.
constexpr unsigned kTrackDelayMs = 500;
constexpr unsigned kTrackRepeatMs = 50;
constexpr unsigned kArrowDelayMs = 350;
constexpr unsigned kArrowRepeatMs = 25;
constexpr unsigned kEnlargeDelayMs = 250;

constexpr int kSizeWithoutSkin = 16;
constexpr int kMinimumThumbLength = 16;
constexpr int kLinesPerStep = 3;
constexpr int kTrackLightening = 60;
// With no page, this maximum marks a record that was never filled in.
constexpr int kUnsetMaximum = 100;

IKXSkinItem* GetValidItem(IKXSkinning* skinning, const wchar_t* name)
{
    IKXSkinItem* item = skinning ? skinning->GetItem(L"Scrollbar", name) : nullptr;
    return item && item->IsValid() ? item : nullptr;
}

void Blend(IKXSkinItem* item, CGDIBuffer* buffer, const KXRect& rect, int state)
{
    if (!item)
        return;
    item->GetImage()->SetDrawMode(IMAGE_DRAW_BLEND);
    item->Draw(buffer->GetImage(), rect, state);
}

void Clear(CGDIBuffer* buffer, const KXRect& rect)
{
    buffer->GetImage()->Fill(rect, 0, kTransparent);
}

// In 64 bits, since nMax minus nMin can exceed an int when nMin is negative.
long long GetSpan(const SCROLLINFO& info)
{
    return static_cast<long long>(info.nMax) - info.nMin;
}

// A page as large as the whole range leaves nothing to scroll: with 0 to 99, a page of 99 still
// scrolls by one and a page of 100 does not.
bool IsScrollable(const SCROLLINFO& info)
{
    return info.nPage >= 1 && info.nPage <= GetSpan(info);
}
} // namespace

bool KXScrollbar::Create(const KXWndPtr& parent, const KXWndPtr& owner, bool horizontal)
{
    m_wndOwner = owner;
    m_bHorizontal = horizontal;
    ModifyStyle(WS_VISIBLE, 0, 0);
    m_bVisible = false;
    return KXControlWnd::Create(parent);
}

bool KXScrollbar::SetScrollbarMode(SCROLLBAR_MODES mode)
{
    return std::exchange(m_nMode, mode) != mode;
}

IKXSkinItem* KXScrollbar::GetBackground() const
{
    return GetValidItem(m_pSkinning, m_bHorizontal ? L"HorizontalBackground" : L"VerticalBackground");
}

IKXSkinItem* KXScrollbar::GetHandle() const
{
    return GetValidItem(m_pSkinning, m_bHorizontal ? L"HorizontalHandle" : L"VerticalHandle");
}

// Also the length of each arrow, so an enlarged bar has longer arrows and a shorter track. A
// thickness of 16 with a shift of 1 becomes 32.
int KXScrollbar::GetSize() const
{
    int size = kSizeWithoutSkin;
    if (IKXSkinItem* background = GetBackground())
        size = m_bHorizontal ? background->GetSize().cy : background->GetSize().cx;
    return m_bEnlarged ? size << m_nEnlargeShift : size;
}

// A fixed mode decides alone unless ignoreMode is set; drawing sets it, so that a bar in
// SCROLLBAR_ALWAYS can still look idle.
bool KXScrollbar::GetRequired(const KXRect* extent, bool ignoreMode)
{
    if (extent)
        m_rcExtent = *extent;
    if (!ignoreMode && (m_nMode == SCROLLBAR_ALWAYS || m_nMode == SCROLLBAR_NEVER))
        return m_nMode == SCROLLBAR_ALWAYS;
    // The extent across the bar must exceed twice its thickness: a bar 16 thick needs more than
    // 32.
    const int across = m_bHorizontal ? m_rcExtent.Height() : m_rcExtent.Width();
    return IsScrollable(m_info) && across > 2 * GetSize();
}

bool KXScrollbar::StoreScrollInfo(const SCROLLINFO* info)
{
    SCROLLINFO stored = info ? *info : SCROLLINFO{};
    // A record without a page can still scroll when it has a maximum, by counting the page as one
    // position.
    if (stored.nPage == 0 && stored.nMax >= 1 && stored.nMax != kUnsetMaximum)
        stored.nPage = 1;
    if (!IsScrollable(stored))
        stored = {};
    // The mask is no part of the state; left in, it would make equal records look changed.
    stored.fMask = 0;
    return std::exchange(m_info, stored) != stored;
}

// GetRequired tests the extent it was last given, so a caller passes a new one there before this
// call.
bool KXScrollbar::Update(const SCROLLINFO* info, bool mayShow)
{
    const bool changed = StoreScrollInfo(info);
    ShowWindow(GetRequired() && mayShow);
    if (changed)
        Redraw();
    return true;
}

long long KXScrollbar::GetLastPosition() const
{
    // A bar with nothing to scroll, shown all the same, stays where it is.
    if (!IsScrollable(m_info))
        return m_info.nMin;
    return static_cast<long long>(m_info.nMax) - m_info.nPage + 1;
}

int KXScrollbar::ClampPosition(long long position) const
{
    return static_cast<int>(std::min(std::max<long long>(position, m_info.nMin), GetLastPosition()));
}

// The position is stored before the event, so a handler that asks for it gets the new one. An
// unchanged position fires nothing.
bool KXScrollbar::SetPosition(int position, bool redraw)
{
    position = ClampPosition(position);
    if (position == m_info.nPos)
        return false;
    m_info.nPos = position;
    const KXWndDeleteProbe probe(this);
    FireEvent(EVENT_SCROLL, false, position);
    if (redraw && probe.Survived())
        Redraw();
    return true;
}

int KXScrollbar::GetThumbPixel(KXPoint point) const
{
    return Along(point) - m_nGrabOffset - GetSize();
}

long long KXScrollbar::GetPositionForThumbAt(KXPoint point) const
{
    const long long travel = GetLength(GetClientRect()) - GetLength(m_rcThumb) - 2 * GetSize();
    // The thumb leaves no room to move, and the division below would have no usable divisor.
    if (travel < 1)
        return m_info.nMin;
    const long long pixel = std::clamp<long long>(GetThumbPixel(point), 0, travel);
    // The first position that is drawn at that pixel, so that the thumb stays where the pointer put it.
    const long long span = GetLastPosition() - m_info.nMin;
    // Rounded up because PlaceThumb rounds down. With a travel of 100 and a span of 250, pixel 33
    // gives (8250 + 99) / 100 = 83, which is drawn at 33 again; 82 would be drawn at 32.
    return m_info.nMin + (pixel * span + travel - 1) / travel;
}

bool KXScrollbar::UpdatePosition(const KXPoint& point, bool redraw)
{
    if (m_nGrabMode == GRAB_NONE || !GetRequired() || !m_wndOwner || (m_wndOwner->GetStyle() & WS_DISABLED))
        return false;

    const long long page = m_info.nPage;
    // A wheel delta of 60 gives a factor of 0.5, so with a line step of 1 it moves 1.5, rounded to
    // 2. Presses use a factor of 1, and page steps ignore it.
    const long long step = m_bPageSteps ? page : std::llround(m_fWheelFactor * kLinesPerStep * m_nLineStep);
    // A press on the track moves towards the pointer by at most a page and stops there: from 0 to
    // a target of 250 with a page of 100 it goes 100, 200, 250.
    long long position = m_info.nPos;
    if (m_nGrabMode == GRAB_THUMB)
        position = GetThumbPixel(point) == m_nGrabPixel ? m_nGrabPosition : GetPositionForThumbAt(point);
    else if (m_nGrabMode == GRAB_TRACK)
        position += std::clamp(GetPositionForThumbAt(point) - position, -page, page);
    else
        position += m_nGrabMode == GRAB_SECOND_ARROW || m_nGrabMode == GRAB_WHEEL_FORWARD ? step : -step;
    return SetPosition(ClampPosition(position), redraw);
}

// Borrows the grab mode for the length of one step, so a wheel turn during a press, or from within
// the event, is refused.
bool KXScrollbar::MouseWheel(int delta)
{
    if (m_nGrabMode != GRAB_NONE)
        return false;
    m_fWheelFactor = std::abs(static_cast<float>(delta)) / WHEEL_DELTA;
    m_nGrabMode = delta > 0 ? GRAB_WHEEL_BACK : GRAB_WHEEL_FORWARD;
    const KXWndDeleteProbe probe(this);
    const bool moved = UpdatePosition({}, /*redraw=*/true);
    if (!probe.GetDeleted())
    {
        m_fWheelFactor = 1;
        m_nGrabMode = GRAB_NONE;
    }
    return moved;
}

void KXScrollbar::GetGrabInfo(KXPoint point, int& offset, GRAB_MODES& mode) const
{
    const int at = Along(point);
    const int thumbLength = GetLength(m_rcThumb);
    offset = at - Along(m_rcThumb.TopLeft());
    mode = GRAB_THUMB;
    if (at < GetSize())
    {
        mode = GRAB_FIRST_ARROW;
    }
    else if (at >= GetLength(GetClientRect()) - GetSize())
    {
        mode = GRAB_SECOND_ARROW;
    }
    else if (KXKeyboard::GetKeyPressed(kKeyShift))
    {
        // With Shift the thumb's middle jumps to the pointer and is dragged from there.
        offset = thumbLength / 2;
    }
    else if (offset < 0 || offset > thumbLength)
    {
        offset = thumbLength / 2;
        mode = GRAB_TRACK;
    }
}

void KXScrollbar::OnLButtonDown(KXPoint point)
{
    const KXWndDeleteProbe probe(this);
    // Keeps moves and the release coming while the pointer is outside the bar.
    SetCapture();
    // The bar takes the focus only from the owner or a window within it; OnLButtonUp hands it back
    // to the owner.
    if (KXWndTools::IsWindowChild(GetFocus(/*onlyIfActive=*/true), m_wndOwner, /*stopAtPopup=*/false))
        SetFocus();
    if (!probe.Survived())
        return;

    GetGrabInfo(point, m_nGrabOffset, m_nGrabMode);
    // One pixel of the track may stand for many positions: a thumb that is held where it was keeps its own.
    m_nGrabPixel = Along(m_rcThumb.TopLeft()) - GetSize();
    m_nGrabPosition = m_info.nPos;
    m_bPressed = true;
    if (m_nGrabMode == GRAB_TRACK)
        SetTimer(kTrackTimer, kTrackDelayMs);
    else if (m_nGrabMode != GRAB_THUMB)
        SetTimer(kArrowTimer, kArrowDelayMs);
    // Comes before UpdatePosition, whose event may destroy the bar.
    Redraw();
    UpdatePosition(point, /*redraw=*/true);
    if (probe.Survived())
        KXControlWnd::OnLButtonDown(point);
}

void KXScrollbar::OnLButtonUp(KXPoint point)
{
    ReleaseCapture();
    KillTimer(kTrackTimer);
    KillTimer(kArrowTimer);
    m_bPressed = false;
    m_nGrabMode = GRAB_NONE;
    Redraw();

    const KXWndDeleteProbe probe(this);
    if (m_wndOwner && GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/true))
        m_wndOwner->SetFocus();
    if (probe.Survived())
        KXControlWnd::OnLButtonUp(point);
}

void KXScrollbar::OnMouseMove(KXPoint point)
{
    if (m_nEnlargeShift != 0 && !m_bEnlarged)
        SetTimer(kEnlargeTimer, kEnlargeDelayMs);
    const KXWndDeleteProbe probe(this);
    if (m_bPressed && m_nGrabMode == GRAB_THUMB)
        UpdatePosition(point, /*redraw=*/false);
    if (!probe.Survived())
        return;
    Redraw();
    KXControlWnd::OnMouseMove(point);
}

void KXScrollbar::OnMouseLeave()
{
    KillTimer(kEnlargeTimer);
    Redraw();
    KXControlWnd::OnMouseLeave();
    // Cleared before the layout, which would otherwise still see the enlarged thickness.
    if (std::exchange(m_bEnlarged, false))
        LayoutParent();
}

void KXScrollbar::LayoutParent()
{
    const KXWndPtr parent = GetParent();
    if (!parent)
        return;
    parent->Redraw();
    CLayoutHelper layout(parent->GetClientRect());
    parent->OnLayout(layout);
}

void KXScrollbar::OnTimer(unsigned id)
{
    if (id == kEnlargeTimer)
    {
        KillTimer(id);
        m_bEnlarged = true;
        LayoutParent();
    }
    else if (id == kArrowTimer || id == kTrackTimer)
    {
        // Replaces the first delay by the repeat interval, from 350 to 25 ms for an arrow. The
        // pointer is read anew at each tick, so a held track press follows it.
        SetTimer(id, id == kArrowTimer ? kArrowRepeatMs : kTrackRepeatMs);
        UpdatePosition(KXMousePoint(this), /*redraw=*/true);
    }
    else
    {
        KXControlWnd::OnTimer(id);
    }
}

KXScrollbar::EImageStates KXScrollbar::GetImage(GRAB_MODES part, const KXPoint& mouse, const KXRect& rect)
{
    // Having nothing to scroll outranks a press, and a press outranks hovering.
    if (!GetRequired(nullptr, /*ignoreMode=*/true))
        return IMAGE_NOT_REQUIRED;
    if (m_bPressed && m_nGrabMode == part)
        return IMAGE_PRESSED;
    return rect.Contains(mouse) ? IMAGE_OVER : IMAGE_NORMAL;
}

KXRect KXScrollbar::GetSection(const KXRect& rect, int start, int length) const
{
    if (m_bHorizontal)
        return {rect.left + start, rect.top, rect.left + start + length, rect.bottom};
    return {rect.left, rect.top + start, rect.right, rect.top + start + length};
}

// Without scaling, a bar 232 long with arrows of 16 has a track of 200. For 0 to 999 and a page of
// 100 the thumb is 20 long, and position 450 puts it 450 * 180 / 900 = 90 past the first arrow.
// The record must be scrollable, or the divisor is zero.
KXRect KXScrollbar::PlaceThumb(const KXRect& rect) const
{
    const int track = GetLength(rect) - 2 * GetSize();
    const double share = static_cast<double>(m_info.nPage) / static_cast<double>(GetSpan(m_info) + 1);
    const int length =
        std::max(static_cast<int>(std::lround(track * share)), KXUIGlobals::GetScaled(kMinimumThumbLength));
    const long long position = static_cast<long long>(ClampPosition(m_info.nPos)) - m_info.nMin;
    const int start = static_cast<int>(position * (track - length) / (GetLastPosition() - m_info.nMin));
    return GetSection(rect, GetSize() + start, length);
}

bool KXScrollbar::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    Clear(buffer, rect);
    if (IKXSkinItem* background = GetBackground())
    {
        // A background with fewer states uses its last one: with two, IMAGE_NOT_REQUIRED (3)
        // becomes 1.
        const int state = std::min<int>(GetImage(GRAB_TRACK, mouse, rect), background->GetStateCount() - 1);
        background->Draw(buffer->GetImage(), rect, state);
    }
    else
    {
        buffer->FillSolidRect(&rect, LightenColor(GetKXColor(VQ_COLOR_FACE), kTrackLightening));
    }

    if (GetRequired(nullptr, /*ignoreMode=*/true))
    {
        m_rcThumb = PlaceThumb(rect);
        const EImageStates state = GetImage(GRAB_THUMB, mouse, m_rcThumb);
        if (IKXSkinItem* handle = GetHandle())
            Blend(handle, buffer, m_rcThumb, state);
        else
            DrawButton(buffer, m_rcThumb, /*pressed=*/state == IMAGE_PRESSED);
    }

    const KXRect first = GetSection(rect, 0, GetSize());
    const KXRect second = GetSection(rect, GetLength(rect) - GetSize(), GetSize());
    DrawArrow(buffer, first, m_bHorizontal ? L"HorizontalLeft" : L"VerticalUp",
              GetImage(GRAB_FIRST_ARROW, mouse, first));
    DrawArrow(buffer, second, m_bHorizontal ? L"HorizontalRight" : L"VerticalDown",
              GetImage(GRAB_SECOND_ARROW, mouse, second));
    return true;
}

void KXScrollbar::DrawButton(CGDIBuffer* buffer, const KXRect& rect, bool pressed) const
{
    const uint32_t shadow = GetKXColor(VQ_COLOR_SHADOW);
    const uint32_t highlight = GetKXColor(VQ_COLOR_HIGHLIGHT);
    buffer->FillSolidRect(&rect, GetKXColor(VQ_COLOR_FACE));
    // Swapping the light and the dark edge makes the button look pushed in.
    buffer->Draw3dRect(&rect, pressed ? shadow : highlight, pressed ? highlight : shadow);
}

void KXScrollbar::DrawArrow(CGDIBuffer* buffer, const KXRect& rect, const KXString& name, int state) const
{
    // Two layers, the glyph over the arrow; Blend skips one that the skin lacks.
    Blend(GetValidItem(m_pSkinning, name + L"Arrow"), buffer, rect, state);
    Blend(GetValidItem(m_pSkinning, name + L"ArrowGlyph"), buffer, rect, state);
}

bool KXScrollbarStumpWnd::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint)
{
    Clear(buffer, rect);
    if (IKXSkinItem* item = GetValidItem(m_pSkinning, L"Stump"))
        item->Draw(buffer->GetImage(), rect);
    else
        buffer->FillSolidRect(&rect, GetKXColor(VQ_COLOR_FACE));
    return true;
}
