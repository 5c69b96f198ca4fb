#include "ui/controls/KXTooltipWnd.h"

#include "core/threads/KXThread.h"
#include "ui/window/CAnimationHelper.h"
#include "ui/window/KXWndTools.h"

namespace
{

enum ETimers : unsigned
{
    TIMER_HIDE = 1,
    TIMER_SHOW,
    TIMER_CHECK
};

constexpr int kCheckIntervalMs = 100;
constexpr int kFadeInMs = 250;
constexpr int kTrackingReach = 60;

} // namespace

// Has a slow provider complete a tooltip. The worker touches nothing but the provider and its own copies.
class CTooltipGetInfoThread final : public KXThread
{
public:
    explicit CTooltipGetInfoThread(KXTooltipWnd& window)
        : m_Window(window),
          m_pProvider(window.m_pProvider),
          m_Key(window.m_ShownKey),
          m_strText(window.m_strText.GetView()),
          m_pImage(std::move(window.m_pImage))
    {
        SetPumpMainThreadMessagesOnStop(false);
    }
    ~CTooltipGetInfoThread() override { Stop(kNoTimeout); }

private:
    static constexpr int kFetched = 1;

    bool Thread() override
    {
        m_pProvider->GetTooltipInfoThread(m_Key, m_strText, m_pImage);
        PostToMainThread(kFetched);
        return true;
    }

    int ProcessMainThreadMessage(int, int64_t) override
    {
        if (GetCancel())
            return 0;
        KXTooltipWnd& window = m_Window;
        window.m_strText = m_strText;
        window.m_pImage = std::move(m_pImage);
        // Deletes this object.
        window.m_pInfoThread.reset();
        window.ShowContent();
        return 0;
    }

    KXTooltipWnd& m_Window;
    ITooltipGetInfo* m_pProvider;
    KXTooltipKey m_Key;
    KXString m_strText;
    KXPtr<IKXImage> m_pImage;
};

KXTooltipWnd::KXTooltipWnd() = default;

KXTooltipWnd::~KXTooltipWnd()
{
    Destroy();
}

bool KXTooltipWnd::Create(KXWndPtr owner)
{
    m_wndOwner = owner;
    return true;
}

void KXTooltipWnd::Destroy()
{
    Hide();
    m_pInfoThread.reset();
}

void KXTooltipWnd::SetColors(uint32_t background, uint32_t border, uint32_t text)
{
    m_nBackColor = background;
    m_nBorderColor = border;
    m_nTextColor = text;
}

bool KXTooltipWnd::CreateTooltipWindow()
{
    return IsWindow() || CreateEx(WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, L"Orvane Tooltip Class", L"", WS_POPUP, {}, {});
}

bool KXTooltipWnd::GetIsFetching() const
{
    return m_pInfoThread && !m_pInfoThread->GetCancel();
}

void KXTooltipWnd::RelayMouseMove(ITooltipGetInfo* provider)
{
    m_pProvider = provider;
    ProcessMouseMove();
}

void KXTooltipWnd::ProcessMouseMove()
{
    const KXPoint mouse = KXMousePoint();
    if (!GetIsShown() && mouse == m_ptLastMouse)
        return;
    m_ptLastMouse = mouse;
    UpdateTooltip(/*force=*/false);
}

void KXTooltipWnd::UpdateTooltip(bool force)
{
    if (!m_pProvider)
        return Hide();
    const KXPoint mouse = KXMousePoint();
    const KXTooltipKey key = m_pProvider->GetTooltipItemKey(mouse);
    if (GetIsShown() || GetIsFetching())
    {
        const bool newItem = key != m_ShownKey;
        if (!(newItem && m_bRearmOnNewItem))
        {
            if (!m_rcTracking.Contains(mouse))
                Hide();
            else if (force || newItem)
                ShowNow();
            return;
        }
        Hide();
    }

    m_rcTracking = KXRect(mouse, mouse).Inflated(kTrackingReach, kTrackingReach);
    const int delay = m_pProvider->GetTooltipDelayMS(key);
    SetShowTimer(delay > 0 ? delay : m_nShowDelayMs);
}

void KXTooltipWnd::Scroll()
{
    Hide();
    m_ptLastMouse = {};
}

void KXTooltipWnd::SetShowTimer(int ms)
{
    KillTimer(TIMER_SHOW);
    if (ms > 0 && CreateTooltipWindow())
        SetTimer(TIMER_SHOW, ms);
}

void KXTooltipWnd::SetHideTimer(int ms)
{
    KillTimer(TIMER_HIDE);
    if (ms > 0 && IsWindow())
        SetTimer(TIMER_HIDE, ms);
}

bool KXTooltipWnd::GetAllowShow()
{
    const KXPoint mouse = KXMousePoint();
    if (!m_pProvider || !m_wndOwner.IsWindow() || !m_wndOwner->IsWindowVisible(false, false) ||
        !m_rcTracking.Contains(mouse))
        return false;
    const KXWndPtr under = KXWndTools::WindowFromPoint(mouse);
    const bool overOwner = under && (under->GetObjectDerivedFrom("KXTooltipWnd") ||
                                     KXWndTools::IsWindowChild(under, m_wndOwner, /*stopAtPopup=*/true));
    return overOwner && KXWndTools::GetWindowPerformMouseTracking(m_wndOwner, mouse, /*ignoreApplicationFocus=*/false);
}

void KXTooltipWnd::ShowNow()
{
    m_pInfoThread.reset();
    KillTimer(TIMER_SHOW);
    if (!GetAllowShow())
        return Hide();

    m_ShownKey = m_pProvider->GetTooltipItemKey(KXMousePoint());
    KXString text;
    KXPtr<IKXImage> image;
    bool useThread = false;
    const KXWndDeleteProbe probe(this);
    m_pProvider->GetTooltipInfo(m_ShownKey, text, image, useThread);
    if (probe.GetDeleted())
        return;
    m_strText = text;
    m_pImage = std::move(image);
    if (!useThread)
        return ShowContent();

    m_pInfoThread = std::make_unique<CTooltipGetInfoThread>(*this);
    if (!m_pInfoThread->Start(THREAD_PRIORITY_LOWEST))
        Hide();
}

void KXTooltipWnd::ShowContent()
{
    ShowRenderedTooltip(GetAllowShow() ? GetTooltipInfoThreadSafe() : nullptr);
    // The image may be borrowed, and is not needed again.
    m_pImage.Delete();
}

void KXTooltipWnd::ShowRenderedTooltip(std::unique_ptr<IKXImage> rendered)
{
    if (!rendered || !CreateTooltipWindow())
        return Hide();
    if (GetIsShown())
        StopAnimation();
    else
        GetAnimationHelper()->AnimateFromScreen(m_rcShow, KXRect(m_rcShow.Size()), kFadeInMs);
    m_pShownImage = std::move(rendered);

    SetWindowPos(m_rcShow, SWP_KX_TOPMOST | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetTimer(TIMER_CHECK, kCheckIntervalMs);
    Redraw();
    SetHideTimer(m_nAutoHideMs);
}

void KXTooltipWnd::Hide()
{
    // A worker that is still busy is left to end by itself, so that hiding never waits for it.
    if (m_pInfoThread)
        m_pInfoThread->Cancel();
    if (m_pInfoThread && !m_pInfoThread->GetRunning())
        m_pInfoThread.reset();
    StopAnimation();
    m_pShownImage.reset();
    m_rcTracking.SetEmpty();
    if (IsWindow())
        DestroyWindow();
}

void KXTooltipWnd::OnTerminate()
{
    for (const unsigned id : {TIMER_HIDE, TIMER_SHOW, TIMER_CHECK})
        KillTimer(id);
    m_pShownImage.reset();
    KXDrawWnd::OnTerminate();
}

void KXTooltipWnd::OnTimer(unsigned id)
{
    if (id == TIMER_SHOW)
        ShowNow();
    else if (id == TIMER_HIDE || (id == TIMER_CHECK && GetIsShown() && !GetAllowShow()))
        Hide();
    else
        KXDrawWnd::OnTimer(id);
}

void KXTooltipWnd::OnMouseMove(KXPoint point)
{
    KXDrawWnd::OnMouseMove(point);
    ProcessMouseMove();
}

bool KXTooltipWnd::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint)
{
    if (m_pShownImage)
        m_pShownImage->Draw(buffer->GetImage(), rect);
    return true;
}
