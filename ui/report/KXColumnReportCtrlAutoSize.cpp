#include "core/services/IKXUI.h"
#include "core/services/KXFontDescriptor.h"
#include "ui/report/KXColumnReportCtrl.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{

constexpr int kCaptionPadding = 12;
// When columns compete for the room, no value counts as wider than this.
constexpr int kLongestCountedValue = 350;

// A column wider than this is sized for most of its values, unless the widest needs only a little more.
constexpr int kAlwaysFittedWidth = 80;
constexpr double kFittedShare = 0.85;
constexpr int kWorthFittingAll = 16;

bool GetFitsToRoom(LIST_AUTOSIZE_MODES mode)
{
    return mode == LIST_AUTOSIZE_FILL || mode == LIST_AUTOSIZE_SHRINK;
}

} // namespace

int KXColumnReportCtrl::GetAutoSizeLargestFontWeight()
{
    return kFontWeightNormal;
}

int KXColumnReportCtrl::GetIdealWidthForAllColumns(bool leaveRoomForScrollbar)
{
    const int width = GetItemsRect().Width();
    const bool barMayAppear = leaveRoomForScrollbar && !GetRequiredScrollbar(/*horizontal=*/false);
    return width - (barMayAppear ? GetVerticalScrollbarWidth() : 0);
}

bool KXColumnReportCtrl::GetColumnsIdealWidth(KXNumberArray<int>& widths, KXNumberArray<int>& columns, int first,
                                              int last, int* available, LIST_AUTOSIZE_MODES mode)
{
    widths.RemoveAll();
    columns.RemoveAll();
    if (first < 0 || !GetColumnsValid())
        return false;

    const int room = available && *available != kDefaultWidth
                         ? *available
                         : GetIdealWidthForAllColumns(/*leaveRoomForScrollbar=*/true);
    if (available)
        *available = room;
    if (room < 1 && (GetFitsToRoom(mode) || mode == LIST_AUTOSIZE_EQUAL))
        return false;

    std::vector<KXNumberArray<int>> samples;
    for (int column = first; column < GetColumnCount() && (last == kLastColumn || column <= last); ++column)
    {
        columns.Add(column);
        samples.push_back({MeasureText(GetColumnText(column), GetFont()).cx + kCaptionPadding});
    }
    SampleColumnWidths(columns, /*capLongValues=*/GetFitsToRoom(mode) && columns.GetCount() > 1, samples);
    for (int position = 0; position < columns.GetCount(); ++position)
        widths.Add(ChooseColumnWidth(columns[position], samples[position]));
    return true;
}

void KXColumnReportCtrl::SampleColumnWidths(const KXNumberArray<int>& columns, bool capLongValues,
                                            std::vector<KXNumberArray<int>>& samples)
{
    KXFont font;
    font.CreateFontIndirect(GetFont(), GetAutoSizeLargestFontWeight(), KXFont::kKeep);
    const int cap = capLongValues ? KXUIGlobals::GetScaled(kLongestCountedValue, kScaleIdealSize) : kUnlimitedWidth;
    const int step = std::max(GetRowCount() / std::max(GetAutoSizeSampleSize(), 1), 1);

    int row = 0;
    for (KXReportCtrlItem* item = GetRootItem(); item; item = GetNextItem(item, /*includeCollapsed=*/true))
    {
        if (item->GetFlag(ITEM_HEADER) || row++ % step != 0)
            continue;
        for (int position = 0; position < columns.GetCount(); ++position)
        {
            if (GetAutoSizeColumnForcedWidth(columns[position]) >= 1)
                continue;
            if (const int width = GetAutoSizeColumnDataIdealSize(columns[position], item, &font); width > 0)
                samples[position].Add(std::min(width, cap));
        }
    }
}

// The first sample is the caption's.
int KXColumnReportCtrl::ChooseColumnWidth(int column, KXNumberArray<int>& samples)
{
    int width = GetAutoSizeColumnForcedWidth(column);
    if (width < 1)
    {
        const int caption = samples[0];
        samples.SortAscending();
        width = samples.GetLast();
        if (width > KXUIGlobals::GetScaled(kAlwaysFittedWidth) && GetAutoSizeTruncateLongValues())
        {
            const int threshold = KXUIGlobals::GetScaled(kWorthFittingAll);
            width = std::max(caption, samples.GetPercentage(kFittedShare, /*sort=*/false, threshold, /*emptyValue=*/0));
        }
        width += GetAutoSizeColumnExtraWidth(column);
    }
    return KXReportCtrlHeader::ClampColumnWidth(width);
}

bool KXColumnReportCtrl::AutoSizeColumns(int first, int last, LIST_AUTOSIZE_MODES mode, int available)
{
    if (mode == LIST_AUTOSIZE_NONE || !GetColumnsValid() || !GetHeaderCtrl())
        return false;

    AppendDataChangeFlag(REPORT_CHANGE_DATA);
    const bool sized = mode == LIST_AUTOSIZE_CUSTOM ? AutoSizeColumnsCustom(available)
                                                    : ApplyIdealWidths(first, last, mode, available);
    m_wndHeader->Redraw();
    SaveColumns();
    return sized;
}

bool KXColumnReportCtrl::ApplyIdealWidths(int first, int last, LIST_AUTOSIZE_MODES mode, int available)
{
    KXNumberArray<int> widths;
    KXNumberArray<int> columns;
    if (!GetColumnsIdealWidth(widths, columns, first, last, &available, mode))
        return false;

    const int count = columns.GetCount();
    if (GetFitsToRoom(mode) && count == GetColumnCount())
    {
        KXNumberArray<int> locked = columns;
        locked.RemoveIf([this](int column) { return !GetAutoSizeColumnLocked(column); });
        KXNumberArray<int> fitted;
        if (widths.AutoSize(available - 1, fitted,
                            mode == LIST_AUTOSIZE_FILL ? AUTOSIZE_GROW_SPREAD : AUTOSIZE_GROW_NONE,
                            AUTOSIZE_SHRINK_PROPORTIONAL, &locked))
            widths = fitted;
    }
    else if (mode == LIST_AUTOSIZE_EQUAL && count > 0)
    {
        std::fill(widths.begin(), widths.end(), available / count);
        widths.GetLast() += available % count;
    }

    for (int position = 0; position < count; ++position)
        SetColumnWidth(columns[position], widths[position]);
    return true;
}
