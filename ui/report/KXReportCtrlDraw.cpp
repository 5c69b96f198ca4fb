#include "ui/report/KXReportCtrlDraw.h"

#include "core/services/IKXSkinning.h"
#include "core/services/KXFontDescriptor.h"
#include "core/services/Services.h"
#include "core/threads/CThreadParallelizer.h"
#include "ui/report/KXRedrawThread.h"
#include "ui/report/KXSoftEdges.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXWndTools.h"

#include <algorithm>

namespace
{

constexpr float kScrollFramesPerSecond = 60;
// Several frames, so that while the control is painted, a paint always comes first.
constexpr unsigned kScrollClockMs = 100;
constexpr double kLongestAnimationStepMs = 1000;
// How many draw objects are kept: a share of what the view, and a row beyond each end, holds.
constexpr int kKeptDrawItemsPercent = 120;
constexpr int kKeptExtraRows = 2;

class KXReportCtrlDrawWorker final : public IThreadParallelizerWorker
{
public:
    KXReportCtrlDrawWorker(KXReportCtrlDraw& control, const KXReportCtrlDrawItemsInfo& info, CGDIBuffer* buffer,
                           const KXReportCtrlItemArray& items)
        : m_Control(control), m_Info(info), m_pBuffer(buffer), m_aryItems(items)
    {}

    void ProcessIteration(int index, int) override
    {
        // An image has one clip, and serves one thread at a time.
        const KXSingleLock lock(&m_lockBuffer);
        m_Control.DrawItem(m_Info, m_aryItems[index], m_pBuffer);
    }

private:
    KXReportCtrlDraw& m_Control;
    const KXReportCtrlDrawItemsInfo& m_Info;
    CGDIBuffer* m_pBuffer;
    const KXReportCtrlItemArray& m_aryItems;
    KXLock m_lockBuffer;
};

} // namespace

KXReportCtrlDraw::KXReportCtrlDraw()
{
    m_Background.SetToColor(m_DrawInfo.m_nBackColor);
}

KXReportCtrlDraw::~KXReportCtrlDraw() = default;

void KXReportCtrlDraw::OnInitialize()
{
    KXControlWnd::OnInitialize();
    LoadSkinAndColorInfo();
}

void KXReportCtrlDraw::OnTerminate()
{
    m_font.Release();
    KXControlWnd::OnTerminate();
}

void KXReportCtrlDraw::LoadSkinAndColorInfo()
{
    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    AppendDataChangeFlag(REPORT_CHANGES_ALL);
    SetFont(nullptr, /*releaseGiven=*/false);
    m_DrawInfo.LoadColors();
}

void KXReportCtrlDraw::SetFont(IKXFont* font, bool releaseGiven)
{
    IKXFont* source = font ? font : GetDefaultFont();
    if (source && m_font.CreateFontIndirect(source, KXFont::kKeep, KXFont::kKeep))
    {
        ChangeSetting(m_nFontHeight, m_font->GetLineHeight());
        ChangeSetting(m_nAverageCharacterWidth, m_font->GetAverageCharacterWidth());
    }
    if (font && releaseGiven)
        font->Release();
}

IKXFont* KXReportCtrlDraw::GetFont()
{
    return m_font.Get() ? m_font.Get() : GetDefaultFont();
}

void KXReportCtrlDraw::SetTopLevelFontScale(int height, int weight)
{
    ChangeSetting(m_nTopLevelFontHeightScale, height);
    ChangeSetting(m_nTopLevelFontWeightScale, weight);
}

void KXReportCtrlDraw::AppendDataChangeFlag(int flags)
{
    KXReportCtrlLayout::AppendDataChangeFlag(flags);
    if (flags != 0 && !std::exchange(m_bRedrawRequested, true))
        Redraw();
}

bool KXReportCtrlDraw::UpdateAfterLayout()
{
    Redraw();
    m_ptLastScroll = kNoScrollPosition;
    return true;
}

void KXReportCtrlDraw::StartAnimatedScrollLoop()
{
    m_pRedrawThread = std::make_unique<KXRedrawThread>();
    m_pRedrawThread->StartRedrawThread(kScrollFramesPerSecond, this, /*waitForDraw=*/true, {});
    // The ticker only asks for paints, which a control out of sight never gets: the animation still ends on time.
    m_bScrollFrameDrawn = false;
    SetTimer(TIMER_REPORT_SCROLL_CLOCK, kScrollClockMs);
}

void KXReportCtrlDraw::StopAnimatedScrollLoop()
{
    KillTimer(TIMER_REPORT_SCROLL_CLOCK);
    m_pRedrawThread.reset();
}

void KXReportCtrlDraw::UpdateRedrawRectangle(KXRect& rect)
{
    if (m_bUpdatingDrawState)
        rect.SetEmpty();
    else if (GetScrollAnimating())
        // Never laid out here: the ticker asks from its own thread, and on this one a request may come while items are
        // being destroyed. Every frame lays out before it paints anyway.
        rect.Unite(GetItemsRect(/*update=*/false).Intersected(GetClientRect()));
}

void KXReportCtrlDraw::RedrawItem(KXReportCtrlItem* item, bool updateNow, int column)
{
    KXRect rect = GetItemRect(item, /*scrolled=*/true, /*offset=*/true, /*extendToNext=*/true);
    if (rect.IsEmpty())
        return;
    if (item->GetColumn() == 0 && !item->GetRowStyle())
        rect.left = GetItemsRect().left;
    if (column != kNoColumn)
        UpdateRedrawRectForColumn(rect, column);
    if (const KXRect parentRect = GetItemRect(item->GetParent()); parentRect.Intersects(rect))
        item->GetParent()->UpdateRedrawRectForContainedChildItemRedraw(rect, parentRect);
    if (rect.IsEmpty())
        return;

    Redraw(/*immediate=*/false, &rect);
    if (updateNow)
        UpdateWindow();
}

void KXReportCtrlDraw::UpdateDrawState(KXPoint mouse)
{
    const KXWndDeleteProbe probe(this);
    LayoutReportControl(/*force=*/false);
    if (probe.GetDeleted())
        return;

    const bool wasAnimating = GetScrollAnimating();
    m_bUpdatingDrawState = true;
    m_bScrollFrameDrawn = true;
    UpdateAnimatedScroll();
    if (probe.GetDeleted())
        return;
    m_bUpdatingDrawState = false;
    // The last step may fall into a paint of some other part of the window, with no ticker left to show it.
    if (wasAnimating && !GetScrollAnimating())
        Redraw();

    if (std::exchange(m_ptLastScroll, GetScrollPosition()) != GetScrollPosition())
    {
        UpdateDrawItems();
        StopAnimation();
        CustomUpdateDrawState(/*moved=*/true);
    }
    KXControlWnd::UpdateDrawState(mouse);
}

KXReportCtrlDrawItemsInfo KXReportCtrlDraw::GetPresentDrawItemsInfo()
{
    KXReportCtrlDrawItemsInfo info;
    info.m_ptMouseScreen = KXMousePoint();
    info.m_ptMouseClient = info.m_ptMouseScreen - GetClientToScreenOffset();
    // An item may reach under the header or a scrollbar. The rows, like the controls, follow the pointer only while the
    // control knows it is there.
    info.m_bMouseTracking =
        GetMouseInside() && GetItemsRect().Contains(info.m_ptMouseClient) &&
        KXWndTools::GetWindowPerformMouseTracking(this, info.m_ptMouseScreen, /*ignoreApplicationFocus=*/false);
    info.m_bDisabled = !IsWindowEnabled(/*includeParents=*/false);
    return info;
}

bool KXReportCtrlDraw::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    if (GetDataChangeFlags() != 0)
    {
        UpdateAfterDataChange();
        ClearDataChangeFlags();
        m_bRedrawRequested = false;
    }
    if (!buffer->IsValid())
        return true;

    const KXRect invalid = buffer->GetInvalidatedBoundingRect();
    const KXRect items = GetItemsRect();
    m_DrawItemsInfo = GetPresentDrawItemsInfo();
    // The margins show the background too.
    if (items.Intersects(invalid) || GetMargins() != KXRect())
        DrawItemsArea(buffer, items, invalid);

    if (GetBorder())
    {
        const KXRect client = GetClientRect();
        buffer->Draw3dRect(&client, m_DrawInfo.m_nTextColor, m_DrawInfo.m_nTextColor);
    }
    DrawSkinItems(buffer, rect, mouse);
    if (m_pRedrawThread)
        m_pRedrawThread->NotifyAfterDraw(0);
    return true;
}

void KXReportCtrlDraw::DrawItemsArea(CGDIBuffer* buffer, const KXRect& items, const KXRect& invalid)
{
    DrawBackground(buffer, GetInsideBorderRect(), invalid, m_DrawItemsInfo.m_bDisabled);

    IKXImage* image = buffer->GetImage();
    // Items that reach beyond the view, under the margins, stay inside it.
    const KXClipScope clip(image, items);
    KXSoftEdges edges;
    edges.StoreBackground(image, items, invalid, /*top=*/GetScrollY() > 0,
                          /*bottom=*/GetScrollY() < GetMaximumScrollY());
    DrawItems(buffer, items);
    DrawOverlays(buffer, items, invalid);
    edges.SoftenEdges(image);
}

void KXReportCtrlDraw::DrawItems(CGDIBuffer* buffer, const KXRect& items)
{
    // An item may paint the gap below it, so the one just above the view is asked as well.
    KXReportCtrlItem* next = GetNextVisibleItem(nullptr);
    KXReportCtrlItem* item = next ? GetPreviousItem(next, /*includeCollapsed=*/false) : nullptr;
    if (!item || item == GetInternalRootItem())
        item = std::exchange(next, next ? GetNextVisibleItem(next) : nullptr);

    KXReportCtrlItemArray local;
    KXReportCtrlItemArray& threaded = m_aryThreadedItems;
    threaded.RemoveAll();
    for (; item; item = std::exchange(next, next ? GetNextVisibleItem(next) : nullptr))
    {
        KXRect reach = GetItemRect(item);
        reach.bottom = std::max(reach.bottom, next ? GetItemRect(next).top : items.bottom);
        // The selection also covers the indentation.
        if (item->GetColumn() == 0)
            reach.left = items.left;
        if (buffer->GetRectInvalidated(reach))
            (item->GetAllowDrawThreaded() ? threaded : local).Add(item);
    }

    using Info = KXReportCtrlDrawItemsInfo;
    CThreadParallelizer parallelizer(GetDrawItemThreads());
    KXReportCtrlDrawWorker worker(*this, m_DrawItemsInfo, buffer, threaded);
    for (const Info::EPasses pass : {Info::PASS_BELOW, Info::PASS_ITEM, Info::PASS_ABOVE})
    {
        m_DrawItemsInfo.m_nPass = pass;
        for (KXReportCtrlItem* localItem : local)
            DrawItem(m_DrawItemsInfo, localItem, buffer);
        parallelizer.Process(&worker, 0, threaded.GetCount() - 1);
    }
    threaded.RemoveAll();
}

bool KXReportCtrlDraw::DrawBackground(CGDIBuffer* buffer, KXRect inside, KXRect invalid, bool disabled)
{
    m_Background.SetToColor(disabled ? m_DrawInfo.m_nDisabledBackColor : m_DrawInfo.m_nBackColor);
    return m_Background.DrawBackground(this, buffer, inside, kOpaque, invalid);
}

bool KXReportCtrlDraw::DrawItem(const KXReportCtrlDrawItemsInfo& info, KXReportCtrlItem* item, CGDIBuffer* buffer)
{
    KXReportCtrlDrawItem* drawItem = GetDrawItem(item);
    if (!drawItem)
        return item->DrawItem(info, buffer);
    if (info.m_nPass != KXReportCtrlDrawItemsInfo::PASS_ITEM)
        return false;
    drawItem->BeginDraw(false);
    drawItem->Draw(buffer, GetDrawItemSelected(item), info.GetIsHot(drawItem->GetRect()), info.m_bDisabled);
    return true;
}

bool KXReportCtrlDraw::GetDrawItemSelected(const KXReportCtrlItem* item) const
{
    const KXReportCtrlItem* target = GetDropSelect();
    return item && (item == target || (item->GetFlag(ITEM_SELECTED) && (!target || target->GetFlag(ITEM_SELECTED))));
}

void KXReportCtrlDraw::DrawCheck(int state, CGDIBuffer* buffer, KXRect rect)
{
    const wchar_t* name = state == ITEM_CHECKED ? L"Checked" : state == ITEM_GRAYED ? L"GrayedCheck" : L"Unchecked";
    if (IKXSmallIconHelper* icons = GetKXSmallIconHelper())
        icons->Draw(icons->GetIndex(name), buffer->GetImage(), rect);
}

void KXReportCtrlDraw::DrawIcon(int index, CGDIBuffer* buffer, KXRect rect)
{
    if (IKXSmallIconHelper* icons = rect.IsEmpty() ? nullptr : GetKXSmallIconHelper())
        icons->Draw(index, buffer->GetImage(), rect);
}

void KXReportCtrlDraw::SetDrawItemFactory(IReportCtrlDrawItemFactory* factory, bool owned)
{
    ResetAllDrawItems();
    m_pDrawItemFactory.Assign(factory, owned);
    AppendDataChangeFlag(REPORT_CHANGE_ITEM_GEOMETRY);
}

void KXReportCtrlDraw::SetDrawItemsEnabled(bool enabled)
{
    if (m_bDrawItemsEnabled == enabled)
        return;
    ResetAllDrawItems();
    m_bDrawItemsEnabled = enabled;
    AppendDataChangeFlag(REPORT_CHANGE_ITEM_GEOMETRY);
}

KXReportCtrlDrawItem* KXReportCtrlDraw::GetDrawItem(KXReportCtrlItem* item) const
{
    if (!GetDrawItemsActive() || m_mapDrawItems.empty())
        return nullptr;
    const auto found = m_mapDrawItems.find(item);
    return found == m_mapDrawItems.end() ? nullptr : found->second.get();
}

void KXReportCtrlDraw::UpdateDrawItems()
{
    if (!GetDrawItemsActive())
        return ResetAllDrawItems();

    ++m_nDrawItemsUpdateCount;
    m_pDrawItemFactory->BeginDrawItemsUpdate();
    int columns = 0;
    int rows = 0;
    int first = 0;
    int last = 0;
    if (!GetViewportInformation(columns, rows, first, last))
        return ResetAllDrawItems();

    for (auto& [item, drawItem] : m_mapDrawItems)
    {
        if (item->GetDisplayIndex() < first || item->GetDisplayIndex() > last)
            m_arySpareDrawItems.Add(std::move(drawItem));
    }
    std::erase_if(m_mapDrawItems, [](const auto& entry) { return !entry.second; });

    for (int index = first; index <= last; ++index)
    {
        KXReportCtrlItem* item = GetItemByIndex(index);
        if (!item)
            continue;
        std::unique_ptr<KXReportCtrlDrawItem>& drawItem = m_mapDrawItems[item];
        if (!drawItem && !m_arySpareDrawItems.IsEmpty())
            drawItem = m_arySpareDrawItems.Detach(0);
        if (!drawItem)
            drawItem.reset(m_pDrawItemFactory->CreateDrawItem());
        drawItem->SetItemRect(GetItemRect(item), index);
    }
    TrimSpareDrawItems(rows);
}

void KXReportCtrlDraw::TrimSpareDrawItems(int rowsInView)
{
    const int limit = (rowsInView + kKeptExtraRows) * GetColumns() * kKeptDrawItemsPercent / 100;
    if (!m_bHoverAnimating)
        m_arySpareDrawItems.RemoveAt(0,
                                     static_cast<int>(m_mapDrawItems.size()) + m_arySpareDrawItems.GetCount() - limit);
    for (KXReportCtrlDrawItem* spare : m_arySpareDrawItems)
        spare->SetItemRect({}, -1);
}

void KXReportCtrlDraw::ResetAllDrawItems()
{
    m_mapDrawItems.clear();
    m_arySpareDrawItems.RemoveAll();
    if (GetDrawItemsActive())
        m_ptLastScroll = kNoScrollPosition;
}

bool KXReportCtrlDraw::DeleteAllItems()
{
    ResetAllDrawItems();
    return KXReportCtrlLayout::DeleteAllItems();
}

void KXReportCtrlDraw::ItemDeleting(KXReportCtrlItem* item)
{
    if (auto entry = m_mapDrawItems.extract(item))
        m_arySpareDrawItems.Add(std::move(entry.mapped()));
    KXReportCtrlLayout::ItemDeleting(item);
}

void KXReportCtrlDraw::AnimateDrawItems()
{
    const double elapsedMs = std::min(m_timerHoverAnimation.GetElapsedMS(), kLongestAnimationStepMs);
    const KXReportCtrlDrawItemsInfo info = GetPresentDrawItemsInfo();

    // A step may repaint, which changes the map.
    KXPointerArray<KXReportCtrlDrawItem> drawItems;
    for (const auto& entry : m_mapDrawItems)
        drawItems.Add(entry.second.get());
    m_bHoverAnimating = true;
    for (KXReportCtrlDrawItem* drawItem : drawItems)
        drawItem->Animate(info.m_ptMouseClient, info.m_bMouseTracking, elapsedMs);
    m_bHoverAnimating = false;
    m_timerHoverAnimation.Reset();
}

void KXReportCtrlDraw::OnTimer(unsigned id)
{
    if (id == TIMER_REPORT_HOVER_ANIMATION)
        AnimateDrawItems();
    else if (id != TIMER_REPORT_SCROLL_CLOCK)
        KXControlWnd::OnTimer(id);
    else if (!std::exchange(m_bScrollFrameDrawn, false))
        UpdateAnimatedScroll();
}

int KXReportCtrlDraw::OnGetCursor(KXPoint point)
{
    KXReportCtrlDrawItem* drawItem = GetDrawItem(HitTest(point));
    const int cursor = drawItem ? drawItem->OnGetCursor(point) : kNoCursor;
    return cursor != kNoCursor ? cursor : KXControlWnd::OnGetCursor(point);
}
