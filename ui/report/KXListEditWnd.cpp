#include "ui/report/KXListEditWnd.h"

#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "ui/edit/KXComboBox.h"
#include "ui/report/KXListReportCtrl.h"

namespace
{

// Merging compares every choice with every value.
constexpr int kMostEntriesToMerge = 1000;

} // namespace

void KXListEditWnd::OnInitialize()
{
    KXControlWnd::OnInitialize();
    m_wndList = AddControl(new KXListReportCtrl, /*owned=*/true);
    m_wndList->Create(this);
    m_wndList->SetShowCheckboxes(true);
    m_wndChoices = AddCombobox(/*listOnly=*/false);
}

void KXListEditWnd::OnLayout(CLayoutHelper& layout)
{
    KXControlWnd::OnLayout(layout);
    LayoutControlBottom(m_wndChoices, layout, 0);
    LayoutControlRemaining(m_wndList, layout);
}

KXListReportCtrl* KXListEditWnd::GetList() const
{
    return m_wndList.Get();
}

void KXListEditWnd::SetText(const KXString& value, const KXStringArray* choices)
{
    m_Data.Load(value);
    if (choices)
    {
        m_aryChoices = *choices;
        m_aryChoices.SortAscending(IStringHelper::COMPARE_NATURAL);
        if (m_wndChoices)
            m_wndChoices->SetText(KXString(), &m_aryChoices, nullptr);
    }
    if (m_aryChoices.GetCount() <= kMostEntriesToMerge && m_Data.m_aryValues.GetCount() <= kMostEntriesToMerge)
    {
        for (const KXString& choice : m_aryChoices)
        {
            if (m_Data.GetValueIndex(choice, /*requireState=*/false) < 0)
                m_Data.m_aryValues.Add({choice, ITEM_UNCHECKED});
        }
    }
    UpdateUserInterface(-1, /*ensureVisible=*/true);
}

void KXListEditWnd::AddRow(const KXString& text, int state)
{
    KXReportCtrlItem* row = m_wndList->CreateItem(nullptr, text);
    if (state == ITEM_CHECKED || state == ITEM_GRAYED)
        row->SetCheckState(state);
}

void KXListEditWnd::UpdateUserInterface(int selectIndex, bool ensureVisible)
{
    if (!m_wndList)
        return;
    m_wndList->AppendDataChangeFlag(REPORT_CHANGE_DATA);
    m_wndList->DeleteAllItems();
    m_wndList->DeleteAllColumns();
    m_wndList->InsertColumn(0, TranslateString(L"Name"));

    if (m_nDisplayMode == EDisplayModes::Values)
    {
        for (const KXListEditDataValue& value : m_Data.m_aryValues)
        {
            if (!value.m_strText.IsEmpty())
                AddRow(value.m_strText, value.m_nState);
        }
    }
    else
    {
        for (const KXString& choice : m_aryChoices)
        {
            const int index = m_Data.GetValueIndex(choice, /*requireState=*/false);
            AddRow(choice, index < 0 ? ITEM_UNCHECKED : m_Data.m_aryValues[index].m_nState);
        }
    }

    m_wndList->AppendDataChangeFlag(REPORT_CHANGE_CHECK);
    if (selectIndex >= 0)
        m_wndList->Select(m_wndList->GetItemByIndex(selectIndex), /*add=*/false, SWITCH_ON, ensureVisible);
}
