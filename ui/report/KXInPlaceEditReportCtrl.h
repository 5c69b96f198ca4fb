#pragma once

#include "ui/edit/IUniversalEditNotification.h"
#include "ui/report/KXInPlaceFindReportCtrl.h"

// Adds editing of a cell's text in an editor that lies over the cell. By itself it knows a single column.
class KXInPlaceEditReportCtrl : public KXInPlaceFindReportCtrl, public IUniversalEditNotification
{
public:
    // The values of the editor's end result.
    enum EEndReasons : int
    {
        END_EDIT_FROM_OUTSIDE = 0, // saves a text that has changed
        END_EDIT_CANCEL = 1,
        END_EDIT_SAVE = 2,
    };

    ~KXInPlaceEditReportCtrl() override;

    void SetAllowInPlaceEdit(bool allow) { m_bAllowInPlaceEdit = allow; }
    void SetEditOnSlowClick(bool edit) { m_bEditOnSlowClick = edit; }
    void SetEditOnFirstClick(bool edit) { m_bEditOnFirstClick = edit; }
    // Keys in the editor move it to other cells.
    void SetNavigateCells(bool navigate) { m_bNavigateCells = navigate; }
    // A click anywhere on an item toggles its check, and does not select it.
    void SetCheckOnClick(bool check) { m_bCheckOnClick = check; }

    // A null item means the selected ones, which all get the one text; kNoColumn means the remembered column.
    // `queryOnly` changes nothing, and tells whether the editor may open.
    bool InPlaceEdit(KXReportCtrlItem* item, int column, bool queryOnly = false);
    bool InPlaceEdit(KXReportCtrlItemArray items, int column, bool queryOnly = false);
    // Saving may destroy the control.
    void EndInPlaceEdit(int reason);
    bool GetCanInPlaceEditSingleItem(KXReportCtrlItem* item, int column);
    // Null while there is none.
    CUniversalEditCtrl* GetInPlaceEditor() const;

    // Remembers the cell under the point.
    void UpdateInPlaceEditPosition(KXPoint point, bool isClientPoint);
    int GetRememberedColumn() const { return m_nRememberedColumn; }

    // Hooks
    virtual int GetColumnOrderFromIndex(int /*index*/) { return 0; }
    virtual int GetColumnIndexFromOrder(int /*order*/) { return 0; }
    virtual int GetColumnCount() { return 1; }
    virtual bool GetCanInPlaceEdit(const KXReportCtrlItemArray&, int /*column*/) { return m_bAllowInPlaceEdit; }
    virtual bool GetSaveInPlaceEditOnNoChange(const KXString& /*text*/) { return false; }
    virtual KXString GetInPlaceEditText(KXReportCtrlItem* item, int column) { return GetItemText(item, column); }
    // In data coordinates.
    virtual KXRect GetInPlaceEditRectangle(const KXReportCtrlItemArray& items, int column);
    // The caller owns it.
    virtual CUniversalEditCtrl* CreateInPlaceEditControl(const KXReportCtrlItemArray& items, int column);
    virtual bool NavigateInPlaceEdit(int key);
    virtual bool SaveInPlaceEdit(const KXReportCtrlItemArray& items, int column, const KXString& text);

    bool UniversalEdit_Notify(CUniversalEditCtrl* editor, UNIVERSAL_EDIT_NOTIFICATIONS code, long long value) override;
    bool KillInPlaceEdit() override;
    bool GetIsInPlaceEditing(bool includeEnding) override;
    void AppendDataChangeFlag(int flags) override;
    void ItemDeleting(KXReportCtrlItem* item) override;
    bool ProcessKeystroke(int key, bool isCharacter) override;
    bool ProcessClick(KXReportCtrlItem* item, KXPoint point) override;
    bool ProcessContextMenu() override;
    void OnKillFocusToNonChildWindow() override;
    void OnTerminate() override;
    void OnTimer(unsigned id) override;
    void OnLButtonDblClk(KXPoint point) override;

private:
    bool OpenEditor(const KXReportCtrlItemArray& items, int column);
    KXRect PlaceEditor(const KXReportCtrlItemArray& items, int column);
    void RemoveEditor();
    bool GetIsSlowSecondClick(KXPoint point) const;
    void OnSlowClick();
    void MoveEditTo(int row, int column);
    void MoveEditSideways(int direction);

    KXTypedWndPtr<CUniversalEditCtrl> m_wndEditor;
    KXReportCtrlItemArray m_aryEditedItems;
    int m_nEditColumn = kNoColumn;
    KXString m_strOpeningText;
    bool m_bStartingEdit = false;
    bool m_bEndingEdit = false;

    // The cell of the last click, right press, lasso or edit.
    KXReportCtrlItem* m_pRememberedItem = nullptr;
    int m_nRememberedColumn = 0;

    bool m_bAllowInPlaceEdit = false;
    bool m_bEditOnSlowClick = true;
    bool m_bNavigateCells = true;
    bool m_bEditOnFirstClick = false;
    bool m_bCheckOnClick = false;
};
