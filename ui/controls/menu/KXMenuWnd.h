#pragma once

#include "ui/controls/KXTooltipWnd.h"
#include "ui/controls/menu/KXMenu.h"

struct KXMenuAppearance;

// The native window of one KXMenu, which owns it. Whatever reaches the manager may delete this window.
class KXMenuWnd final : public KXDrawWnd, public ITooltipGetInfo
{
public:
    KX_WINDOW_CLASS(KXMenuWnd, KXDrawWnd)

    KXMenuWnd(KXMenu* menu, bool keepWhileHovered);

    bool Create();
    void OnInitialize() override;
    void OnTerminate() override;

    // `direction` goes in as the side to prefer and comes back as the side taken.
    void Show(KXRect screenAnchor, int& direction);
    // Both answer whether a visible window was hidden.
    bool Hide();
    bool HideIfNotSelected();

    // Removes each "&" that marks the character after it; "&&" stays.
    static void RemovePrefix(KXString& text);
    // The parts before and after the tab, as they are drawn. False when there is no tab.
    static bool GetLeftAndRightText(const KXMenuItem& item, KXString& left, KXString& right);

    // The room that the content of any row needs.
    KXSize GetMaxItemSize();
    void SetItemRectangles(KXSize maxItemSize, int width, bool scrollArrows);
    // Also lays out the rows. Either width may be -1 for no limit.
    KXSize GetSize(bool scrollArrows, int maxWidth, int minWidth);
    KXRect GetItemScreenRect(const KXMenuItem& item) const;
    // Over a scroll arrow this is the scroll item, its id set to the step in that direction.
    KXMenuItem* GetSelection(const KXPoint& screenPoint);

    void Scroll(int pixels);
    void EnsureVisible(const KXMenuItem* item, int extraRows);
    int GetScrollOffset() const { return m_nScrollOffset; }

    void OnMouseMove(KXPoint point) override;
    void OnLButtonClk(KXPoint point) override { Click(point); }
    void OnRButtonClk(KXPoint point) override { Click(point); }
    void OnLButtonDblClk(KXPoint point) override;
    void OnMouseWheel(short delta, KXPoint point) override;
    int OnGetCursor(KXPoint) override { return IDC_ARROW; }
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnTimer(unsigned id) override;
    void OnKillFocus(const KXWndPtr& next) override;
    void OnActivate(unsigned state, const KXWndPtr& other, bool minimized) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;

    KXTooltipKey GetTooltipItemKey(KXPoint screenPoint) override;
    bool GetTooltipInfo(KXTooltipKey key, KXString& text, KXPtr<IKXImage>& image, bool& useThread) override;
    KXRect GetTooltipPositionPivots(KXTooltipKey key, KXPoint point) override;

private:
    static constexpr unsigned kFocusWatchTimer = 1;
    static constexpr unsigned kFocusWatchMs = 500;

    // The height of the strip at each end that holds a scroll arrow.
    static int GetScrollStripHeight();
    // False while it terminates, when the manager may be gone already.
    bool GetIsLive() const { return GetWindowState() == EWindowStates::Initialized; }
    KXMenuManager& GetManager() const { return m_pMenu->GetManager(); }
    const KXMenuAppearance& GetAppearance() const;
    const KXMenuItem* FindItem(KXTooltipKey key) const;

    void CreateMenuChildWindow(KXMenuItem& item);
    KXSize MeasureItem(const KXMenuItem& item, bool indented, int widthSoFar);
    int GetRowHeight(const KXMenuItem& item, int textHeight, const KXRect& content) const;
    int GetRightColumnEdge() const { return m_nBorder + m_nCheckColumn + m_nRightColumn; }
    int GetIndent() const;
    KXRect Place(KXRect anchor, int& direction);
    void CaptureBackdrop(const KXRect& screenRect);

    void ProcessMouseMove(bool force);
    void Click(KXPoint point);
    bool SearchTyped(wchar_t character);
    void DestroyIfNotFocused(KXWndPtr focus);
    bool GetKeepsOpen(const KXWndPtr& focus) const;

    bool GetIsTranslucent() const;
    void DrawBackground(IKXImage& surface, const KXRect& rect) const;
    KXRect GetRowsRect() const;
    bool PositionChildWindows();
    void DrawRow(CGDIBuffer& buffer, const KXMenuItem& item) const;
    void DrawHeader(IKXImage& surface, const KXMenuItem& item, const KXRect& row, KXRect content) const;
    void DrawRowBackground(IKXImage& surface, const KXRect& row, bool highlighted) const;
    int DrawTexts(IKXImage& surface, const KXMenuItem& item, const KXRect& content, uint32_t color) const;
    void DrawSubMenuArrow(IKXImage& surface, const KXRect& row, uint32_t color) const;
    void DrawScrollArrows(IKXImage& surface, const KXRect& rect) const;
    static void DrawCheckBox(CGDIBuffer& buffer, KXRect box, uint32_t color);

    KXMenu* const m_pMenu;
    const bool m_bKeepWhileHovered;
    KXFont m_HeaderFont;

    int m_nBorder = 0;
    int m_nCheckColumn = 0;
    int m_nArrowColumn = 0;
    int m_nVerticalMargin = 0;
    // Where the texts after a tab start, from the left of the content.
    int m_nRightColumn = 0;
    KXSize m_sizeMaxItem;

    int m_nScrollOffset = 0;
    int m_nMaxScroll = 0;
    bool m_bScrollArrows = false;
    bool m_bShowing = false;

    int64_t m_nLastKeyTime = 0;
    KXString m_strTyped;

    // What lay under the window when it was first shown.
    std::unique_ptr<IKXImage> m_pBackdrop;
    KXTooltipWnd m_Tooltip;
};
