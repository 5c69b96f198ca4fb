#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "ui/report/KXReportCtrlData.h"

#include <algorithm>
#include <vector>

namespace
{

struct ColumnText
{
    int column;
    KXString text;
};

// An item has few, and a long list spends its time on allocations, so they lie side by side in no order.
using ColumnTexts = std::vector<ColumnText>;

constexpr size_t kUsualColumns = 4;

ColumnTexts::iterator FindColumn(ColumnTexts& texts, int column)
{
    return std::find_if(texts.begin(), texts.end(), [column](const ColumnText& cell) { return cell.column == column; });
}

void SetColumnText(void*& slot, const KXString& text, int column)
{
    std::unique_ptr<ColumnTexts> texts(slot ? static_cast<ColumnTexts*>(std::exchange(slot, nullptr))
                                            : new ColumnTexts);
    if (const auto found = FindColumn(*texts, column); found != texts->end())
        texts->erase(found);
    if (!text.IsEmpty())
    {
        texts->reserve(kUsualColumns);
        texts->push_back({column, text});
    }
    if (!texts->empty())
        slot = texts.release();
}

} // namespace

bool KXReportCtrlData::SetTextStorageMode(ETextStorageModes mode)
{
    if (GetItemCount() == 0)
        m_nTextStorageMode = mode;
    return m_nTextStorageMode == mode;
}

void KXReportCtrlData::GetItemText(const KXReportCtrlItem*, void* slot, KXString& text, int column) const
{
    text.Empty();
    if (!slot)
        return;

    if (m_nTextStorageMode == ETextStorageModes::Columns)
    {
        auto& texts = *static_cast<ColumnTexts*>(slot);
        if (const auto found = FindColumn(texts, column); found != texts.end())
            text = found->text;
    }
    else if (column == 0 && m_nTextStorageMode == ETextStorageModes::SingleString)
    {
        text = *static_cast<KXString*>(slot);
    }
    else if (const int index = static_cast<int>(reinterpret_cast<intptr_t>(slot)) - 1;
             column == 0 && m_aryTextTable.GetIsValidIndex(index))
    {
        text = m_aryTextTable[index];
    }
}

void KXReportCtrlData::SetItemText(KXReportCtrlItem* item, void*& slot, const KXString& text, int column)
{
    if (m_nTextStorageMode == ETextStorageModes::Columns)
        return SetColumnText(slot, text, column);
    if (column != 0)
        return;

    DeleteItemText(item, std::exchange(slot, nullptr));
    if (text.IsEmpty())
        return;
    if (m_nTextStorageMode == ETextStorageModes::SingleString)
        slot = new KXString(text);
    else
        slot = reinterpret_cast<void*>(static_cast<intptr_t>(m_aryTextTable.Add(text)) + 1);
}

void KXReportCtrlData::DeleteItemText(KXReportCtrlItem*, void* slot)
{
    if (m_nTextStorageMode == ETextStorageModes::Columns)
        delete static_cast<ColumnTexts*>(slot);
    else if (m_nTextStorageMode == ETextStorageModes::SingleString)
        delete static_cast<KXString*>(slot);
}

KXString KXReportCtrlData::GetItemText(const KXReportCtrlItem* item, int column) const
{
    KXString text;
    if (item)
        item->GetText(text, column);
    return text;
}

KXString KXReportCtrlData::GetItemText(int index, int column)
{
    return GetItemText(GetItemByIndex(index), column);
}

void KXReportCtrlData::SetItemText(KXReportCtrlItem* item, int column, const KXString& text)
{
    if (item)
        item->SetText(text, column);
}

KXReportCtrlItem* KXReportCtrlData::FindItemName(const KXString& name, KXReportCtrlItem* parent, bool caseSensitive,
                                                 bool recursive)
{
    for (KXReportCtrlItem* child = parent ? parent->GetChild(0) : GetRootItem(); child; child = child->GetNextSibling())
    {
        if (GetItemText(child, 0).IsEqual(name, caseSensitive))
            return child;
        if (KXReportCtrlItem* found = recursive ? FindItemName(name, child, caseSensitive, recursive) : nullptr)
            return found;
    }
    return nullptr;
}

KXReportCtrlItem* KXReportCtrlData::FindItemPath(const KXStringArray& path, bool populate, bool caseSensitive)
{
    const CProbe probe(this);
    KXReportCtrlItem* item = nullptr;
    for (const KXString& name : path)
    {
        if (item && populate && !item->GetFlag(ITEM_EXPANDED))
        {
            ItemPopulateDynamic(item, /*expanding=*/true);
            if (!probe.Survived(item))
                return nullptr;
        }
        item = FindItemName(name, item, caseSensitive, /*recursive=*/false);
        if (!item)
            break;
    }
    return item;
}

KXReportCtrlItem* KXReportCtrlData::FindItemPath(const KXString& path, const KXString& separator, bool populate,
                                                 bool caseSensitive)
{
    KXStringArray names;
    names.InitFromList(path, separator);
    return FindItemPath(names, populate, caseSensitive);
}

void KXReportCtrlData::GetItemPathArray(KXReportCtrlItem* item, KXStringArray& path, bool leafFirst) const
{
    path.RemoveAll();
    for (; item && item != m_pRoot.get(); item = item->GetParent())
        path.InsertAt(leafFirst ? path.GetCount() : 0, GetItemText(item, 0));
}

KXString KXReportCtrlData::GetItemPath(KXReportCtrlItem* item) const
{
    KXStringArray path;
    GetItemPathArray(item, path, /*leafFirst=*/false);
    return path.GetList(kPathSeparator);
}

void KXReportCtrlData::SetSortColumn(int column, bool ascending)
{
    m_nSortColumn = column;
    m_bSortAscending = ascending;
}

int KXReportCtrlData::KXQSort_Compare(KXReportCtrlItem** a, KXReportCtrlItem** b)
{
    const KXString first = GetItemText(*a, m_nSortColumn);
    const KXString second = GetItemText(*b, m_nSortColumn);
    IStringHelper* strings = GetStringHelper();
    const int order = strings ? strings->Compare(first, second, m_nSortCompareMode) : first.Compare(second);
    if (order == 0)
        return (*a)->GetDisplayIndex() - (*b)->GetDisplayIndex();
    return (order < 0) == m_bSortAscending ? -1 : 1;
}

bool KXReportCtrlData::GetItemMatchesTypedNavigation(const KXString& typed, KXReportCtrlItem* item)
{
    IStringHelper* strings = GetStringHelper();
    return strings && strings->GetMatchesTypedNavigation(GetItemText(item, 0), typed);
}

KXReportCtrlItem* KXReportCtrlData::GetTypedNavigationItem(const KXString& typed, KXReportCtrlItem* from)
{
    const bool includeCollapsed = GetIncludeCollapsedItemsInTypedNavigation();
    const int depth = GetItemNumberParents(from);

    // Typing one letter again and again goes through the items that start with it.
    KXReportCtrlItem* start = from && typed.GetLength() == 1 ? GetNextItem(from, includeCollapsed) : from;
    if (!start)
        start = GetRootItem();

    const CProbe probe(this);
    KXReportCtrlItem* deeper = nullptr;
    KXReportCtrlItem* shallower = nullptr;
    bool wrapped = false;
    for (KXReportCtrlItem* item = start; item && !(wrapped && item == start);)
    {
        if (GetItemMatchesTypedNavigation(typed, item))
        {
            const int itemDepth = GetItemNumberParents(item);
            if (itemDepth == depth)
                return item;
            if (KXReportCtrlItem*& first = itemDepth > depth ? deeper : shallower; !first)
                first = item;
        }
        if (includeCollapsed && !item->GetFlag(ITEM_EXPANDED))
        {
            ItemPopulateDynamic(item, /*expanding=*/true);
            if (!probe.Survived(item))
                return nullptr;
        }
        item = GetNextItem(item, includeCollapsed);
        if (!item && !std::exchange(wrapped, true))
            item = GetRootItem();
    }
    return ValidateItem(deeper) ? deeper : ValidateItem(shallower) ? shallower : nullptr;
}
