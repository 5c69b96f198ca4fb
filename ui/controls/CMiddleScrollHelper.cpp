#include "ui/controls/CMiddleScrollHelper.h"

#include "platform/Window.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr const wchar_t* kWindowClass = L"Orvane Middle Scroll Window Class";
constexpr unsigned kScrollTimer = 8171;

// Nearer to the start than this, the pointer counts as resting.
constexpr int kDeadZone = 17;
constexpr KXRect kWindowAroundStart(-17, -17, 19, 19);
} // namespace

CMiddleScrollHelper::CMiddleScrollHelper(IMiddleScrollOwner* owner, const KXWndPtr& target, KXPoint start, int divisor,
                                         int axes)
    : m_pOwner(owner), m_wndTarget(target), m_ptStart(start), m_nDivisor(std::max(divisor, 1)), m_nAxes(axes)
{}

KXTypedWndPtr<CMiddleScrollHelper> CMiddleScrollHelper::Start(IMiddleScrollOwner* owner, const KXWndPtr& target,
                                                              KXPoint start, int divisor, unsigned intervalMs, int axes)
{
    if (axes == 0)
    {
        OutputDebugString(L"CMiddleScrollHelper::CMiddleScrollHelper - No scrolling allowed or needed\n");
        return {};
    }

    const KXTypedWndPtr<CMiddleScrollHelper> helper = new CMiddleScrollHelper(owner, target, start, divisor, axes);
    if (!helper->CreateEx(0, kWindowClass, nullptr, WS_POPUP | WS_VISIBLE, kWindowAroundStart.Moved(start), target))
    {
        OutputDebugString(L"CMiddleScrollHelper::CMiddleScrollHelper - Window creation failed\n");
        delete helper.Get();
        return {};
    }

    helper->SetCapture();
    helper->SetMyCursor();
    helper->SetTimer(kScrollTimer, intervalMs);
    if (target)
        target->SetFocus();
    return helper;
}

int CMiddleScrollHelper::GetAxisSpeed(int distance, EAxes axis)
{
    if (std::abs(distance) < kDeadZone)
        return 0;
    if (!(m_nAxes & axis))
    {
        m_bMoved = true;
        return 0;
    }
    const int speed = std::max(std::abs(distance) / m_nDivisor, 1);
    return distance < 0 ? -speed : speed;
}

void CMiddleScrollHelper::SetMyCursor()
{
    const KXPoint distance = KXMousePoint() - m_ptStart;
    m_ptSpeed = {GetAxisSpeed(distance.x, AXIS_HORIZONTAL), GetAxisSpeed(distance.y, AXIS_VERTICAL)};
}

bool CMiddleScrollHelper::GetHasCapture() const
{
    return GetHwnd() && GetHwnd()->HasCapture();
}

void CMiddleScrollHelper::SetCapture()
{
    if (GetHwnd())
        GetHwnd()->SetCapture(true);
}

void CMiddleScrollHelper::ReleaseCapture()
{
    if (!GetHasCapture())
        return;
    GetHwnd()->SetCapture(false);
    OnCaptureChanged({});
}

void CMiddleScrollHelper::OnTimer(unsigned id)
{
    if (id != kScrollTimer)
        KXSystemWnd::OnTimer(id);
    else if (!m_wndTarget.IsWindow())
        DestroyWindow();
    else if (m_ptSpeed != KXPoint())
        Scroll();
}

void CMiddleScrollHelper::Scroll()
{
    m_bMoved = true;
    if (m_ptSpeed.x != 0)
        m_wndTarget->GetEvents()->OnScrollX(m_ptSpeed.x);
    if (m_ptSpeed.y != 0 && m_wndTarget.IsWindow())
        m_wndTarget->GetEvents()->OnScrollY(m_ptSpeed.y);
}

// The capture may have been lost to another program's grab, which tells us nothing.
void CMiddleScrollHelper::End()
{
    if (GetHasCapture())
        ReleaseCapture();
    else
        DestroyWindow();
}

void CMiddleScrollHelper::EndIfMoved()
{
    if (m_bMoved)
        End();
}
