#pragma once

#include "ui/controls/CMiddleScrollHelper.h"
#include "ui/controls/KXScrollbarCustomControlHelper.h"
#include "ui/report/KXReportCtrlDraw.h"

#include <optional>

// The host's commands that a report control takes. The negative of the first three asks whether it does.
enum REPORT_COMMANDS : int
{
    VQ_COMMAND_SELECT_ALL = 21002,
    VQ_COMMAND_SELECT_INVERT = 21003,
    VQ_COMMAND_SELECT_NONE = 21015,
    VQ_COMMAND_SKIN_CHANGED = 34000,
};

// A tree or list with scrollbars that answers the mouse and the keyboard. It fires EVENT_SELECTION_CHANGED,
// EVENT_ITEM_ACTIVATED, EVENT_CHECK_CHANGED and EVENT_FOCUS_LOST, any of which may destroy it.
class KXReportCtrl : public KXReportCtrlDraw, public IMiddleScrollOwner
{
public:
    KX_WINDOW_CLASS(KXReportCtrl, KXControlWnd)

    enum class EMiddleButtonActions
    {
        AutoScroll,
        Select,
    };

    KXReportCtrl();

    using KXControlWnd::Create;
    // An empty rectangle leaves the placing to the parent.
    virtual bool Create(const KXWndPtr& parent, KXRect rect);

    // Items without children keep the room of an expand button.
    bool GetIndentLeafItems() const { return m_bIndentLeafItems; }
    void SetIndentLeafItems(bool indent) { ChangeSetting(m_bIndentLeafItems, indent); }
    bool GetReserveImageSpace() const { return m_bReserveImageSpace; }
    void SetReserveImageSpace(bool reserve) { ChangeSetting(m_bReserveImageSpace, reserve); }
    bool GetShowRootExpandButtons() const { return m_bShowRootExpandButtons; }
    void SetShowRootExpandButtons(bool show) { ChangeSetting(m_bShowRootExpandButtons, show); }
    // A click on empty space, or a Command-click on the last selected item, then leaves nothing selected.
    void SetAllowEmptySelection(bool allow) { m_bAllowEmptySelection = allow; }
    void SetMiddleButtonAction(EMiddleButtonActions action) { m_nMiddleButtonAction = action; }

    // Makes the items anew through BuildInternal, and keeps what was expanded and the scroll position.
    virtual bool Build();
    virtual bool BeginBuild(bool deleteItems);
    virtual bool FinishBuild();
    bool GetIsBuilding() const { return m_bBuilding; }
    KXReportCtrlItem* InsertItem(const KXString& text, KXReportCtrlItem* parent = nullptr, int image = kNoImage,
                                 int data = 0, KXReportCtrlItem* after = nullptr);

    // With `useDropSelect`, a drop target outside the selection stands for it. False when there is nothing.
    bool GetSelection(KXReportCtrlItemArray& items, bool useDropSelect);
    KXReportCtrlItem* GetLastClickItem() const { return m_pClickItem; }
    int GetLastClickColumn() const { return m_nClickColumn; }
    // The row under the context menu while that is open; otherwise -1.
    int GetMenuItemIndex() const { return m_nMenuItemIndex; }

    virtual long long VQCommand(long long command, long long parameter);
    // (-1, -1) is replaced by the point of the first selected item.
    void ShowRightClickMenuOnPost(KXPoint& screenPoint);
    virtual KXPoint GetKeyboardActionScreenPoint(KXReportCtrlItem* item);
    // True when a scrollbar took it.
    bool MouseWheel(short delta);

    // Input, for derived controls to refine. All of these may destroy the control.
    // `key` is a character or a key code. True when it was used.
    virtual bool ProcessKeystroke(int key, bool isCharacter);
    virtual bool ProcessClick(KXReportCtrlItem* item, KXPoint point);
    virtual bool ProcessMiddleClick(KXReportCtrlItem* item, KXPoint point);
    virtual bool ProcessDoubleClick(KXReportCtrlItem* item, KXPoint point, bool fromKeyboard);
    // True takes the request over.
    virtual bool ProcessContextMenu() { return false; }
    virtual void OnKillFocusToNonChildWindow() { FireEvent(EVENT_FOCUS_LOST); }
    virtual void OnScrollbarChangeVertical();
    virtual void OnScrollbarChangeHorizontal();

    // Hooks
    virtual bool BuildInternal() { return true; }
    // Runs when the items have been expanded again, and before the view is scrolled back.
    virtual bool CustomFinishBuild() { return false; }
    virtual bool GetWantsSpaceCharacter();
    virtual bool GetIsFocused() { return GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/true); }
    virtual bool GetIsDragging() { return false; }
    virtual bool GetIsInPlaceEditing(bool /*includeEnding*/) { return false; }
    virtual bool GetLassoSelectionActive() { return false; }
    virtual bool GetShowRightClickMenuOnItem(KXReportCtrlItem* item) { return item != nullptr; }
    virtual bool GetShowRightClickMenuOnBackground() { return false; }
    // True has the item repainted at every move over it.
    virtual bool GetItemRespondsToMouseLocation(KXReportCtrlItem*, int /*column*/, KXPoint) { return false; }
    virtual bool GetItemToggleExpandOnly(KXReportCtrlItem*) { return false; }
    virtual bool GetItemShowMenuOnClick(KXReportCtrlItem*) { return false; }
    virtual bool GetSelectFirstItemOnFocusIfNoneSelected() { return true; }
    // The wheel, with Command and Shift.
    virtual void ThumbnailSize(int /*delta*/) {}

    // For the store and the layout
    KXWnd* GetWnd() override { return this; }
    bool GetScrollbarSizes(int& verticalWidth, int& horizontalHeight) override;
    bool GetScrollbarVerticalRequired(KXRect items) override;
    bool GetScrollbarHorizontalRequired(KXRect items) override;
    bool UpdateScrollbars() override;
    bool PositionScrollbars(KXRect vertical, KXRect horizontal, KXRect corner) override;
    bool GetAllowScrollX() override { return m_DrawInfo.m_nHorizontalScrollbarMode != SCROLLBAR_NEVER; }
    bool UpdateAfterLayout() override;
    bool UpdateAfterDataChange() override;
    bool UpdateAfterKeyboardNavigate() override;
    bool UpdateAfterSelectionChanged() override;
    bool KillRightClickMenu() override;
    bool GetSelectOnCheck() override;
    void NotifyCheckChanged() override { FireEvent(EVENT_CHECK_CHANGED); }
    void ItemDeleting(KXReportCtrlItem* item) override;

    // As a window
    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;
    bool GetWantsSpecialKey(int key) override;
    bool GetContinueClickSequence(KXPoint point, EMouseButtons button, bool checkTime) override;
    void OnInitialize() override;
    void OnTerminate() override;
    void OnLayout(CLayoutHelper& layout) override;
    void OnShowWindow(bool show, unsigned status) override;
    void OnTimer(unsigned id) override;
    void OnSetFocus(const KXWndPtr& previous) override;
    void OnKillFocus(const KXWndPtr& next) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned character, unsigned repeat, unsigned flags) override;
    void OnMouseMove(KXPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(KXPoint point) override;
    void OnLButtonUp(KXPoint point) override;
    void OnMButtonDown(KXPoint point) override;
    void OnMButtonUp(KXPoint point) override;
    void OnRButtonDown(KXPoint point) override;
    void OnRButtonUp(KXPoint point) override;
    void OnStartClickSequence(KXPoint point, EMouseButtons button) override;
    void OnStopClickSequence() override;
    void OnClick(KXPoint point, EMouseButtons button, int count) override;
    void OnLButtonClk(KXPoint point) override;
    void OnLButtonDblClk(KXPoint point) override;
    void OnMButtonClk(KXPoint point) override;
    void OnMouseWheel(short delta, KXPoint point) override;
    void OnMouseHWheel(short delta, KXPoint point) override;
    void OnScrollY(int delta) override;
    void OnScrollX(int delta) override;
    bool OnContextMenu(const KXWndPtr& window, KXPoint screenPoint) override;
    int OnGetCursor(KXPoint point) override;
    long long OnGetFont() override;
    long long OnVQCommand(long long command, long long parameter) override { return VQCommand(command, parameter); }

protected:
    // Null when the bar does not exist or has nothing to do.
    KXScrollbar* GetRequiredScrollbar(bool horizontal) const;

    bool m_bWheelLocked = false;
    // A press that this control handled is under way.
    bool m_bMouseButtonDown = false;
    bool m_bClickItemWasSelected = false;
    bool m_bMenuShowing = false;

private:
    void OnShowRightClickMenu();

    bool ProcessSpace();
    void ProcessHomeOrEnd(bool home);
    void ProcessReturn();
    void ProcessMoveKey(int key);
    void ProcessTreeArrow(KXReportCtrlItem* caret, bool right);
    KXReportCtrlItem* GetMoveTarget(KXReportCtrlItem* caret, int key);
    void MoveCaret(KXReportCtrlItem* target);
    bool ProcessTypedCharacter(wchar_t character);

    // May destroy the control.
    void MouseDown(KXPoint point);
    void MouseUp();
    void PressItem(KXReportCtrlItem* item, KXPoint point);

    KXScrollbarCustomControlHelper m_Scrollbars;
    bool m_bBuilding = false;
    KXStringArray m_arySavedViewState;

    // Empty unless the user is typing the name of an item.
    KXString m_strTyped;

    KXReportCtrlItem* m_pClickItem = nullptr;
    int m_nClickColumn = kNoColumn;
    bool m_bHoverResponds = false;

    KXPoint m_ptMenu;
    int m_nMenuItemIndex = -1;
    // When the last context menu closed, on the run loop's clock.
    std::optional<int64_t> m_nMenuClosedTime;

    bool m_bIndentLeafItems = false;
    bool m_bReserveImageSpace = false;
    bool m_bShowRootExpandButtons = true;
    bool m_bAllowEmptySelection = false;
    EMiddleButtonActions m_nMiddleButtonAction = EMiddleButtonActions::AutoScroll;
};
