#pragma once

#include "core/containers/KXStringArray.h"
#include "ui/report/KXListEditData.h"
#include "ui/window/KXControlWnd.h"

class KXListReportCtrl;

// Shows a saved KXListEditData as rows with check boxes, above a combo box of further names.
class KXListEditWnd : public KXControlWnd
{
public:
    KX_WINDOW_CLASS(KXListEditWnd, KXControlWnd)

    enum class EDisplayModes
    {
        Values,
        Choices,
    };

    // Unless either list is very long, choices that the value lacks are added to it, unchecked.
    void SetText(const KXString& value, const KXStringArray* choices);
    KXString GetText() const { return m_Data.Save(); }
    // Makes the rows anew, and selects the one at the index unless that is negative.
    void UpdateUserInterface(int selectIndex, bool ensureVisible);
    void SetDisplayMode(EDisplayModes mode) { m_nDisplayMode = mode; }
    KXListReportCtrl* GetList() const;

    void OnInitialize() override;
    void OnLayout(CLayoutHelper& layout) override;

private:
    void AddRow(const KXString& text, int state);

    KXTypedWndPtr<KXComboBox> m_wndChoices;
    KXTypedWndPtr<KXListReportCtrl> m_wndList;
    KXListEditData m_Data;
    KXStringArray m_aryChoices;
    EDisplayModes m_nDisplayMode = EDisplayModes::Values;
};
