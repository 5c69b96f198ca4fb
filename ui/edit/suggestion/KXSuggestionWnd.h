#pragma once

#include "ui/controls/dialog/KXPopupWnd.h"
#include "ui/edit/suggestion/KXSuggestionResult.h"
#include "ui/report/KXReportCtrlEx.h"

#include <vector>

class KXSuggestion;
class KXSuggestionCategory;

// The rows of the popup. It leaves the focus in the field, which passes keys on.
class KXSuggestionReportCtrl : public KXReportCtrlEx
{
public:
    explicit KXSuggestionReportCtrl(KXSuggestion* owner) : m_pOwner(owner) {}

    KXReportCtrlItem* AddHeaderRow(const KXString& text, bool italic);
    // The result has to outlive the row.
    void AddResultRow(const KXSuggestionResult* result, int categoryIndex, KXReportCtrlItem* parent);
    // False for a row without a result. After true this list is usually gone.
    bool ExecuteItem(KXReportCtrlItem* item);

    void OnInitialize() override;
    bool GetAcceptFocus() const override { return false; }
    bool GetIsFocused() override { return true; }
    bool ProcessClick(KXReportCtrlItem* item, KXPoint point) override;
    bool ProcessDoubleClick(KXReportCtrlItem* item, KXPoint point, bool fromKeyboard) override;

private:
    KXSuggestion* m_pOwner;
};

// The frameless popup of a KXSuggestion.
class KXSuggestionWnd : public KXPopupWnd
{
public:
    KX_WINDOW_CLASS(KXSuggestionWnd, KXControlsWnd)

    explicit KXSuggestionWnd(KXSuggestion* owner) : m_pOwner(owner) {}

    // Lists what the categories have now. `show` tells whether any of them has something to say.
    bool Fill(bool& show);
    void QueueRefill();
    KXSuggestionReportCtrl* GetList() const { return m_wndList.Get(); }

    int GetPopupSizable() const override { return SIZABLE_FRAMELESS; }
    bool GetAcceptFocus() const override { return false; }
    void OnInitialize() override;
    void OnLayout(CLayoutHelper& layout) override;
    void OnTimer(unsigned id) override;

private:
    bool AddCategory(int index, bool& loading);
    void AddBestResults(const KXSuggestionResultArray& results, int categoryIndex, KXReportCtrlItem* header);

    KXSuggestion* m_pOwner;
    KXTypedWndPtr<KXSuggestionReportCtrl> m_wndList;
    // What the rows point into.
    std::vector<KXSuggestionResultArrayPtr> m_aryHeldResults;
};
