/*
 * Gives a combo box a drop-down in a popup window, and on top of that one that shows a list of
 * choices. The base class joins the controller interface to the popup and remembers a close by
 * Tab; the derived class holds the data and supplies the popup's content through the
 * PopupMenuChild_ methods. Show starts a drop-down and Hide ends it.
 */
#pragma once

#include "ui/controls/menu/KXMenuPopupWindow.h"
#include "ui/edit/KXComboBoxController.h"

#include <vector>

class KXComboBox;
class KXComboBoxList;

// A controller whose drop-down is a window inside a menu.
class KXComboBoxPopupMenuController : public KXComboBoxController, public KXMenuPopupWindow
{
public:
    explicit KXComboBoxPopupMenuController(KXComboBox* owner) : m_pOwner(owner) {}

    using KXMenuPopupWindow::Show;
    bool Show(int key, KXRect comboRect, bool* ended, bool keepWhileHovered) override;
    bool Hide() override { return KXMenuPopupWindow::Hide(); }
    bool GetHasFocus() override;
    bool GetClosedByTab() override { return m_bClosedByTab; }

protected:
    // Not owned, and used without a null test, so the box has to be there whenever a method needs
    // it.
    KXComboBox* m_pOwner;
    bool m_bClosedByTab = false;
};

// Keeps the values and choices itself, and drops down a list of them. With `multiSelect` the rows have check boxes, and
// each checked one is a value.
class KXComboBoxListController : public KXComboBoxPopupMenuController
{
public:
    KXComboBoxListController(KXComboBox* owner, bool multiSelect);
    ~KXComboBoxListController() override;

    void GetText(KXStringArray& values) override { values = m_aryValues; }
    void GetChoices(KXStringArray& choices) override;
    void GetItemData(KXStringArray& data) override;
    bool SetText(const KXStringArray* values, const KXStringArray* choices, const KXStringArray* itemData) override;
    bool AddChoice(const KXString& text, const KXString& itemData) override;
    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;
    bool MouseWheel(short delta) override;

    KXWndPtr PopupMenuChild_Create(KXWndPtr parent) override;
    KXSize PopupMenuChild_GetIdealSize() override;
    void PopupMenuChild_UpdateOnFirstShow() override;
    void PopupMenuChild_Save() override;
    void PopupMenuChild_Destroy() override;

private:
    // The list sets m_bClosedByTab and reads m_bMultiSelect directly.
    friend class KXComboBoxList;

    struct KXComboBoxListChoice
    {
        KXString m_strText;
        KXString m_strItemData;
    };

    int GetIdealTextWidth() const;
    static int GetScrollbarWidth();
    bool GetIsValue(const KXString& text) const;
    void AddCheckedRows();
    void AddSelectableRows();

    // Empty while no drop-down exists, which MouseWheel and PopupMenuChild_Save test for.
    KXOwnedWndPtr<KXComboBoxList> m_wndList;
    bool m_bMultiSelect;
    KXStringArray m_aryValues;
    // In the order given, which is also the order of the rows; duplicates are kept.
    std::vector<KXComboBoxListChoice> m_aryChoices;
};
