#pragma once

#include "ui/report/KXReportCtrlDrawInfo.h"
#include "ui/report/KXReportCtrlLayout.h"
#include "ui/window/KXWndBackground.h"

#include <unordered_map>

class KXRedrawThread;

// Paints one item in the item's stead. It exists only while that item is in view, and is then used for another.
class KXReportCtrlDrawItem
{
public:
    virtual ~KXReportCtrlDrawItem() = default;

    // An empty rectangle and -1 park it.
    virtual void SetItemRect(KXRect rect, int displayIndex) = 0;
    virtual void BeginDraw(bool flag) = 0;
    virtual void Draw(CGDIBuffer* buffer, bool selected, bool hot, bool disabled) = 0;
    virtual KXRect GetRect() = 0;
    virtual void Animate(KXPoint mouse, bool mouseTracking, double elapsedMs) = 0;
    virtual int OnGetCursor(KXPoint point) = 0;
};

class IReportCtrlDrawItemFactory
{
public:
    virtual ~IReportCtrlDrawItemFactory() = default;

    // The caller owns it.
    virtual KXReportCtrlDrawItem* CreateDrawItem() = 0;
    virtual void BeginDrawItemsUpdate() = 0;
};

// The layer that makes a laid-out item tree a control, and paints it.
class KXReportCtrlDraw : public KXControlWnd, public KXReportCtrlLayout
{
public:
    KXReportCtrlDraw();
    ~KXReportCtrlDraw() override;

    const KXReportCtrlDrawInfo& GetDrawInfo() const { return m_DrawInfo; }
    void SetGridLines(bool show) { ChangeSetting(m_DrawInfo.m_bGridLines, show); }
    // SCROLLBAR_NEVER also forbids scrolling sideways.
    void SetHorizontalScrollbarMode(SCROLLBAR_MODES mode)
    {
        ChangeSetting(m_DrawInfo.m_nHorizontalScrollbarMode, mode);
    }
    void SetVerticalScrollbarMode(SCROLLBAR_MODES mode) { ChangeSetting(m_DrawInfo.m_nVerticalScrollbarMode, mode); }
    // Also goes back to the default font.
    virtual void LoadSkinAndColorInfo();

    using KXControlWnd::GetFont;
    using KXControlWnd::SetFont;
    // Takes a copy; null is the default font.
    void SetFont(IKXFont* font, bool releaseGiven);
    IKXFont* GetFont() override;
    int GetFontHeight() override { return m_nFontHeight; }
    int GetFontAverageCharacterWidth() override { return m_nAverageCharacterWidth; }
    // In percent, for top-level items.
    void SetTopLevelFontScale(int height, int weight);
    int GetTopLevelFontHeightScale() const { return m_nTopLevelFontHeightScale; }
    int GetTopLevelFontWeightScale() const { return m_nTopLevelFontWeightScale; }

    // Draw objects stand in for the items while they are enabled and a factory makes them.
    void SetDrawItemFactory(IReportCtrlDrawItemFactory* factory, bool owned);
    void SetDrawItemsEnabled(bool enabled);
    bool GetDrawItemsActive() const { return m_bDrawItemsEnabled && m_pDrawItemFactory; }
    KXReportCtrlDrawItem* GetDrawItem(KXReportCtrlItem* item) const;
    void UpdateDrawItems();
    // How many times the draw objects have been matched to the view.
    int GetDrawItemsUpdateCount() const { return m_nDrawItemsUpdateCount; }
    void ResetAllDrawItems();

    void RedrawItem(KXReportCtrlItem* item, bool updateNow = false, int column = kNoColumn);
    // The selection as it is shown, which a drop target outside it replaces.
    bool GetDrawItemSelected(const KXReportCtrlItem* item) const;

    virtual int GetDrawItemThreads() { return 1; }
    // The view has scrolled or been laid out.
    virtual void CustomUpdateDrawState(bool /*moved*/) {}
    virtual void UpdateRedrawRectForColumn(KXRect&, int /*column*/) {}
    virtual bool DrawBackground(CGDIBuffer* buffer, KXRect inside, KXRect invalid, bool disabled);
    virtual bool DrawOverlays(CGDIBuffer*, KXRect /*items*/, KXRect /*invalid*/) { return true; }
    virtual void DrawCheck(int state, CGDIBuffer* buffer, KXRect rect);
    virtual void DrawIcon(int index, CGDIBuffer* buffer, KXRect rect);
    virtual bool DrawItem(const KXReportCtrlDrawItemsInfo& info, KXReportCtrlItem* item, CGDIBuffer* buffer);

    bool DeleteAllItems() override;
    void ItemDeleting(KXReportCtrlItem* item) override;
    void AppendDataChangeFlag(int flags) override;
    bool UpdateAfterLayout() override;
    void StartAnimatedScrollLoop() override;
    void StopAnimatedScrollLoop() override;

    void OnInitialize() override;
    void OnTerminate() override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;
    void UpdateDrawState(KXPoint mouse) override;
    void UpdateRedrawRectangle(KXRect& rect) override;
    void OnTimer(unsigned id) override;
    int OnGetCursor(KXPoint point) override;

protected:
    KXReportCtrlDrawItemsInfo GetPresentDrawItemsInfo();
    // False within a layout or a frame of an animation: the query or the paint that it serves goes on to use the
    // control and its items, which the owner's code may delete.
    bool GetMayNotifyOwner() const { return !GetIsInLayout() && !m_bUpdatingDrawState; }

    KXReportCtrlDrawInfo m_DrawInfo;

private:
    static constexpr KXPoint kNoScrollPosition{-1, -1};

    void DrawItemsArea(CGDIBuffer* buffer, const KXRect& items, const KXRect& invalid);
    void DrawItems(CGDIBuffer* buffer, const KXRect& items);
    void TrimSpareDrawItems(int rowsInView);
    void AnimateDrawItems();

    int m_nTopLevelFontHeightScale = kFontPercentNormal;
    int m_nTopLevelFontWeightScale = kFontPercentNormal;
    int m_nFontHeight = kDefaultFontHeight;
    int m_nAverageCharacterWidth = kDefaultCharacterWidth;
    KXReportCtrlDrawItemsInfo m_DrawItemsInfo;
    KXWndBackground m_Background;

    // The items of the present paint that may be drawn on any thread.
    KXReportCtrlItemArray m_aryThreadedItems;
    bool m_bDrawItemsEnabled = false;
    KXPtr<IReportCtrlDrawItemFactory> m_pDrawItemFactory;
    std::unordered_map<KXReportCtrlItem*, std::unique_ptr<KXReportCtrlDrawItem>> m_mapDrawItems;
    KXOwnedPtrArray<KXReportCtrlDrawItem> m_arySpareDrawItems;
    int m_nDrawItemsUpdateCount = 0;
    KXTimer m_timerHoverAnimation;
    bool m_bHoverAnimating = false;

    KXPoint m_ptLastScroll = kNoScrollPosition;
    bool m_bUpdatingDrawState = false;
    bool m_bRedrawRequested = false;
    // Whether a paint has stepped the scroll animation since the last tick of its clock.
    bool m_bScrollFrameDrawn = false;
    std::unique_ptr<KXRedrawThread> m_pRedrawThread;
};
