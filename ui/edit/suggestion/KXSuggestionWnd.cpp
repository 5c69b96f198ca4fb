#include "ui/edit/suggestion/KXSuggestionWnd.h"

#include "core/services/KXFontDescriptor.h"
#include "core/services/Services.h"
#include "ui/edit/suggestion/KXSuggestion.h"
#include "ui/edit/suggestion/KXSuggestionCategory.h"

#include <cmath>

namespace
{
enum ETimers : unsigned
{
    TIMER_CHECK_FOR_HIDE = 1,
    TIMER_REFILL = 2,
};

constexpr unsigned kCheckForHideMs = 250;
constexpr unsigned kRefillDelayMs = 50;
constexpr int kCategoryColumn = 1;

class KXSuggestionReportCtrlHeaderItem final : public KXTreeReportCtrlItem
{
public:
    KXSuggestionReportCtrlHeaderItem(KXReportCtrlData* data, const KXString& text, bool italic)
        : KXTreeReportCtrlItem(data), m_bItalic(italic)
    {
        SetText(text, 0);
        SetFlag(ITEM_HEADER);
    }

    int GetItemHeight() override
    {
        return static_cast<int>(std::lround(KXTreeReportCtrlItem::GetItemHeight() * kHeightScale));
    }
    int GetSpacingAfterChildItems() override { return kSpacing; }

    void UpdateTextFont(KXReportCtrl*, KXFontDescriptor& description) override
    {
        if (m_bItalic)
            description.m_bItalic = true;
        else
            description.m_nWeight = kWeight;
    }

private:
    static constexpr double kHeightScale = 1.2;
    static constexpr int kSpacing = 4;
    static constexpr int kWeight = 600;

    bool m_bItalic;
};
} // namespace

void KXSuggestionReportCtrl::OnInitialize()
{
    KXReportCtrlEx::OnInitialize();
    SetHorizontalScrollbarMode(SCROLLBAR_NEVER);
    SetBorder(true);
    SetGridLines(true);
    SetIndentLeafItems(true);
    SetGridStyleNavigation(true);
    SetAutoExpandEnabled(true);
}

KXReportCtrlItem* KXSuggestionReportCtrl::AddHeaderRow(const KXString& text, bool italic)
{
    return AddItem(new KXSuggestionReportCtrlHeaderItem(this, text, italic), nullptr);
}

void KXSuggestionReportCtrl::AddResultRow(const KXSuggestionResult* result, int categoryIndex, KXReportCtrlItem* parent)
{
    KXReportCtrlItem* row = InsertItem(result->m_strText, parent);
    row->SetItemData(reinterpret_cast<long long>(result));
    row->SetText(KXIntString(categoryIndex), kCategoryColumn);
}

bool KXSuggestionReportCtrl::ExecuteItem(KXReportCtrlItem* item)
{
    const auto* result = item ? reinterpret_cast<const KXSuggestionResult*>(item->GetItemData()) : nullptr;
    const int category = GetItemText(item, kCategoryColumn).GetInt();
    if (!result || !m_pOwner->GetCategories().GetIsValidIndex(category))
        return false;

    const std::unique_ptr<KXSuggestionResult> copy(result->CreateCopy());
    m_pOwner->GetCategories()[category]->Execute(copy.get());
    return true;
}

bool KXSuggestionReportCtrl::ProcessClick(KXReportCtrlItem* item, KXPoint point)
{
    return ExecuteItem(item) || KXReportCtrlEx::ProcessClick(item, point);
}

bool KXSuggestionReportCtrl::ProcessDoubleClick(KXReportCtrlItem* item, KXPoint point, bool fromKeyboard)
{
    return ExecuteItem(item) || KXReportCtrlEx::ProcessDoubleClick(item, point, fromKeyboard);
}

void KXSuggestionWnd::OnInitialize()
{
    KXPopupWnd::OnInitialize();
    auto* list = new KXSuggestionReportCtrl(m_pOwner);
    list->Create(this, {});
    m_wndList = AddControl(list, /*owned=*/true);
    SetTimer(TIMER_CHECK_FOR_HIDE, kCheckForHideMs);
}

void KXSuggestionWnd::OnLayout(CLayoutHelper& layout)
{
    KXPopupWnd::OnLayout(layout);
    LayoutControlRemaining(m_wndList, layout);
}

void KXSuggestionWnd::QueueRefill()
{
    SetTimer(TIMER_REFILL, kRefillDelayMs);
}

void KXSuggestionWnd::OnTimer(unsigned id)
{
    if (id == TIMER_CHECK_FOR_HIDE)
    {
        m_pOwner->CheckForHide();
    }
    else if (id == TIMER_REFILL)
    {
        KillTimer(id);
        m_pOwner->FillAndPositionWindow();
    }
    else
    {
        KXPopupWnd::OnTimer(id);
    }
}

bool KXSuggestionWnd::Fill(bool& show)
{
    if (!m_wndList)
        return false;

    m_wndList->AppendDataChangeFlag(REPORT_CHANGE_DATA);
    m_wndList->DeleteAllItems();
    m_aryHeldResults.clear();

    show = false;
    bool loading = false;
    const KXSuggestionCategory* exclusive = m_pOwner->GetExclusiveCategory();
    for (int index = 0; index < m_pOwner->GetCategories().GetCount(); ++index)
    {
        if (!exclusive || m_pOwner->GetCategories()[index] == exclusive)
            show |= AddCategory(index, loading);
    }
    // The row that stands for searches still under way is no category's header.
    const bool hasHeaders = m_wndList->GetHeaderCount() > 0;
    if (loading && m_wndList->GetRowCount() == 0)
        m_wndList->AddHeaderRow(TranslateString(L"Searching..."), /*italic=*/false);

    m_wndList->SetShowRootExpandButtons(!hasHeaders);
    m_wndList->SetIndentLeafItems(hasHeaders);
    m_wndList->SetScroll(KXReportCtrl::kKeepScroll, 0, /*animate=*/true);
    if (m_pOwner->GetAutoSelectFirstMatch())
        m_wndList->SelectFirstItem(true);
    else
        m_wndList->SelectNone();
    return true;
}

// False when it has nothing to say. `loading` is only ever set.
bool KXSuggestionWnd::AddCategory(int index, bool& loading)
{
    KXSuggestionCategory& category = *m_pOwner->GetCategories()[index];
    bool searching = false;
    const KXSuggestionResultArray& results = *m_aryHeldResults.emplace_back(category.GetResults(searching));
    loading |= searching;
    if (results.IsEmpty() && !category.GetShowWhenNoResults())
        return false;

    bool italic = false;
    const KXString title = category.GetDisplay(searching, results.GetCount(), italic);
    KXReportCtrlItem* header = title.IsEmpty() ? nullptr : m_wndList->AddHeaderRow(title, italic);
    if (category.GetNestOverflowResults())
    {
        AddBestResults(results, index, header);
    }
    else
    {
        for (const KXSuggestionResult* result : results)
            m_wndList->AddResultRow(result, index, header);
    }
    m_wndList->Expand(header);
    return true;
}

void KXSuggestionWnd::AddBestResults(const KXSuggestionResultArray& results, int categoryIndex,
                                     KXReportCtrlItem* header)
{
    int best[KXSuggestionResultArray::kBestCount];
    results.GetBestResults(best);
    for (const int index : best)
    {
        if (results.GetIsValidIndex(index))
            m_wndList->AddResultRow(results[index], categoryIndex, header);
    }
    if (results.GetCount() <= KXSuggestionResultArray::kBestCount)
        return;

    const KXString format = TranslateString(results.m_bIncomplete ? L"See first %d results" : L"See all %d results");
    KXReportCtrlItem* overflow = m_wndList->InsertItem(KXFormatString(format, results.GetCount()), header);
    for (const KXSuggestionResult* result : results)
        m_wndList->AddResultRow(result, categoryIndex, overflow);
}
