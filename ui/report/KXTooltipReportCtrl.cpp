/*
 * Gives a report control two tooltip windows and feeds them from the cell under the mouse.
 * OnMouseMove relays to both windows along with the tooltip object, which supplies the key, the
 * delay, the text and the position, partly by asking the control. A key carries a bare item
 * address, so GetTooltipItem checks it against the control's items before the item is used. The
 * windows are made in OnInitialize and destroyed in OnTerminate, unless the two Enable methods
 * switch them in between.
 */
#include "ui/report/KXTooltipReportCtrl.h"

#include "ui/controls/KXTooltipWnd.h"

// What both tooltips of a report control share: a window of their own, and a key for each cell.
class KXReportCtrlTooltip : public ITooltipGetInfo
{
public:
    explicit KXReportCtrlTooltip(KXTooltipReportCtrl* owner) : m_pOwner(owner)
    {
        m_Window.Create(owner);
        m_Window.SetRearmOnNewItem(true);
    }

    ~KXReportCtrlTooltip() override { m_Window.Destroy(); }

    KXTooltipWnd& GetWindow() { return m_Window; }

    KXTooltipKey GetTooltipItemKey(KXPoint screenPoint) override
    {
        int column = kNoColumn;
        const KXReportCtrlItem* item = m_pOwner->HitTest(screenPoint - m_pOwner->GetClientToScreenOffset(), &column);
        // Every point outside the items gives the same key, item 0 and column -1, whatever HitTest
        // has left in `column`.
        return {.m_nItem = reinterpret_cast<intptr_t>(item), .m_nSubItem = item ? column : kNoColumn};
    }

    int GetTooltipDelayMS(KXTooltipKey key) override { return m_pOwner->GetTooltipDelayMS(key); }

    KXRect GetTooltipPositionPivots(KXTooltipKey key, KXPoint point) override
    {
        const KXRect rect = m_pOwner->GetItemRect(m_pOwner->GetTooltipItem(key));
        // An empty rectangle, or one at least as wide as the whole item area, falls back to the
        // default pivots for the point. A narrower item is its own pivot, cut to the part inside
        // the window.
        if (rect.IsEmpty() || rect.Width() >= m_pOwner->GetItemsRect().Width())
            return ITooltipGetInfo::GetTooltipPositionPivots(key, point);
        return rect.Moved(m_pOwner->GetClientToScreenOffset()).Intersected(m_pOwner->GetWindowRect());
    }

protected:
    // Empty unless the cell is cut off.
    KXString GetTruncatedText(const KXTooltipKey& key, bool& isList, KXRect* screenRect = nullptr) const
    {
        // The item may have been deleted since the key was made; it is then null here, and the
        // text comes back empty.
        KXReportCtrlItem* item = m_pOwner->GetTooltipItem(key);
        const int column = static_cast<int>(key.m_nSubItem);
        const bool truncated = item && m_pOwner->GetShowTruncationTooltip(item, column, isList, screenRect);
        return truncated ? m_pOwner->GetItemText(item, column) : KXString();
    }

    KXTooltipReportCtrl* m_pOwner;
    KXTooltipWnd m_Window;
};

namespace
{

constexpr int kTruncationDelayMs = 50;

class KXReportCtrlMainTooltip final : public KXReportCtrlTooltip
{
public:
    using KXReportCtrlTooltip::KXReportCtrlTooltip;

    // The worker must be gone while this is still the class that it calls.
    ~KXReportCtrlMainTooltip() override { m_Window.Destroy(); }

    bool GetTooltipInfo(KXTooltipKey key, KXString& text, KXPtr<IKXImage>& image, bool& useThread) override
    {
        // The other tooltip would lie over this one.
        bool isList = false;
        // A cut-off text with a line break, such as "a\nb", silences this tooltip. A cell that
        // fits gives an empty text, which has no break, so the control is asked.
        return GetTruncatedText(key, isList).Find(L'\n') < 0 && m_pOwner->GetTooltipInfo(key, text, image, useThread);
    }

    bool GetTooltipInfoThread(KXTooltipKey key, KXString& text, KXPtr<IKXImage>& image) override
    {
        return m_pOwner->GetTooltipInfoThread(key, text, image);
    }
};

class KXReportCtrlTruncationTooltip final : public KXReportCtrlTooltip
{
public:
    using KXReportCtrlTooltip::KXReportCtrlTooltip;

    bool GetTooltipInfo(KXTooltipKey key, KXString& text, KXPtr<IKXImage>&, bool&) override
    {
        bool isList = false;
        text = GetTruncatedText(key, isList);
        // With `isList` set, "a; b" becomes "a" and "b" on two lines, trimmed. A text without ";"
        // is shown as it is.
        if (isList && text.Find(L';') >= 0)
        {
            KXStringArray entries;
            entries.InitFromList(text, L";", /*trim=*/true);
            text = entries.GetList(L"\r\n");
        }
        return !text.IsEmpty();
    }

    void GetTooltipShowPosition(KXTooltipKey key, KXRect& rect) override
    {
        bool isList = false;
        KXRect cell;
        // Subtracting the text offset puts the tooltip's text, not its frame, at the corner of the
        // cell's text. If the cell is no longer cut off, the proposed position stands.
        if (!GetTruncatedText(key, isList, &cell).IsEmpty() && !cell.IsEmpty())
            rect.MoveTo(cell.TopLeft() - KXTooltipWnd::GetTextOffset());
    }

    // A fixed delay, so the control's own GetTooltipDelayMS has a say in the main tooltip only.
    int GetTooltipDelayMS(KXTooltipKey) override { return kTruncationDelayMs; }
    bool GetTooltipDropShadow() override { return false; }
};

template <class Tooltip>
void Enable(std::unique_ptr<KXReportCtrlTooltip>& tooltip, KXTooltipReportCtrl* owner, bool enable)
{
    // Enabling twice keeps the existing window, and disabling twice does nothing.
    if (!enable)
        tooltip.reset();
    else if (!tooltip)
        tooltip = std::make_unique<Tooltip>(owner);
}

void Hide(const std::unique_ptr<KXReportCtrlTooltip>& tooltip)
{
    if (tooltip)
        tooltip->GetWindow().Hide();
}

} // namespace

KXTooltipReportCtrl::KXTooltipReportCtrl() = default;

// Defined here because the header only declares KXReportCtrlTooltip, and unique_ptr needs the
// complete class to delete it.
KXTooltipReportCtrl::~KXTooltipReportCtrl() = default;

void KXTooltipReportCtrl::EnableTooltips(bool enable)
{
    Enable<KXReportCtrlMainTooltip>(m_pMainTooltip, this, enable);
}

void KXTooltipReportCtrl::EnableTruncationTooltips(bool enable)
{
    Enable<KXReportCtrlTruncationTooltip>(m_pTruncationTooltip, this, enable);
}

void KXTooltipReportCtrl::OnInitialize()
{
    KXReportCtrl::OnInitialize();
    EnableTooltips(true);
    EnableTruncationTooltips(true);
}

void KXTooltipReportCtrl::OnTerminate()
{
    // The reverse of OnInitialize: the tooltip windows go while the base control has not yet been
    // terminated.
    EnableTooltips(false);
    EnableTruncationTooltips(false);
    KXReportCtrl::OnTerminate();
}

KXReportCtrlItem* KXTooltipReportCtrl::GetTooltipItem(const KXTooltipKey& key) const
{
    auto* item = reinterpret_cast<KXReportCtrlItem*>(static_cast<intptr_t>(key.m_nItem));
    return GetContainsItem(item) ? item : nullptr;
}

// The column is ignored and `isList` stays as the caller set it; a control with columns or lists
// overrides this. `screenRect` is filled even when the answer is false. A text that needs 120 in a
// rectangle of 100 is cut off, one that needs exactly 100 is not.
bool KXTooltipReportCtrl::GetShowTruncationTooltip(KXReportCtrlItem* item, int, bool&, KXRect* screenRect)
{
    KXReportCtrlItemRects rects;
    if (!item || !item->AnalyzeItemRect(this, rects) || rects.m_rcText.IsEmpty())
        return false;
    if (screenRect)
        *screenRect = rects.m_rcText.Moved(GetClientToScreenOffset());
    return item->GetIdealWidth(/*exact=*/true, /*textOnly=*/true) > rects.m_rcText.Width();
}

void KXTooltipReportCtrl::HideTooltip()
{
    Hide(m_pMainTooltip);
    Hide(m_pTruncationTooltip);
}

void KXTooltipReportCtrl::AppendDataChangeFlag(int flags)
{
    // Either scroll direction is enough, and REPORT_CHANGES_ALL contains both. Only the main
    // tooltip is told.
    if ((flags & REPORT_CHANGES_SCROLL) && m_pMainTooltip)
        m_pMainTooltip->GetWindow().Scroll();
    KXReportCtrl::AppendDataChangeFlag(flags);
}

void KXTooltipReportCtrl::OnMouseMove(KXPoint point)
{
    const bool busy =
        GetIsInPlaceEditing(/*includeEnding=*/true) || GetIsDragging() || m_bMenuShowing || GetLassoSelectionActive();
    // Either pointer may be null, as each tooltip can be switched off by itself. While the user
    // edits, drags, selects with the lasso or has a menu open, both are hidden at each move
    // instead of being armed.
    for (KXReportCtrlTooltip* tooltip : {m_pMainTooltip.get(), m_pTruncationTooltip.get()})
    {
        if (tooltip && busy)
            tooltip->GetWindow().Hide();
        else if (tooltip)
            tooltip->GetWindow().RelayMouseMove(tooltip);
    }
    KXReportCtrl::OnMouseMove(point);
}

void KXTooltipReportCtrl::OnLButtonDown(KXPoint point)
{
    // A click hides only the main tooltip; the one that completes a cut-off text stays.
    Hide(m_pMainTooltip);
    KXReportCtrl::OnLButtonDown(point);
}
