#pragma once

#include "ui/controls/KXScrollbarCustomControlHelper.h"
#include "ui/edit/document/KXEditCtrlData.h"
#include "ui/window/KXControlWnd.h"

#include <optional>

// A text field: the editing engine with a place on the screen. It edits from the moment it gets the focus until it
// loses it, and fires the edit controls' CONTROL_EVENTS, any of which may destroy it.
class KXEditCtrl : public KXControlWnd, public KXEditCtrlData
{
public:
    KX_WINDOW_CLASS(KXEditCtrl, KXControlWnd)

    enum class EFrameStyles
    {
        Edit,
        Search,
        ComboBox,
    };

    KXEditCtrl();
    ~KXEditCtrl() override;

    // The text last given, for as long as the field shows it as it showed it then and holds nothing that the user
    // typed, and otherwise the display text. A field cannot show every character (a line break, a tab), so what it
    // shows of a text stands for that text: an edit that ends where it began, or a paste of the field's own text,
    // leaves it, but a text the user typed is what was typed. Setting another text fires EVENT_TEXT_CHANGED.
    KXString GetWindowText() override;
    void SetWindowText(const wchar_t* text) override { SetGivenText(text, EDIT_FIRE_IF_CHANGED); }
    void SetGivenText(const KXString& text, KXEditFireUpdateModes fire);
    // False while the field shows anything else than what it showed of the text last given, or any character typed.
    bool GetShowsGivenText() const;

    using KXControlWnd::SetFont;
    void SetFont(IKXFont* font, bool redraw, bool owned) override;
    // Shown wherever no link has a title.
    void SetTooltip(const KXString& text) override { m_strTooltip = text; }
    void EnableWindow(bool enable) override;
    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;
    bool GetTabStop() override;
    bool GetWantsSpecialKey(int key) override;
    bool GetDropDownShowing() const { return m_bDropDownShowing; }
    const KXScrollbarCustomControlHelper& GetScrollbars() const { return m_Scrollbars; }

    // As a window
    void OnInitialize() override;
    void OnTerminate() override;
    void OnLayout(CLayoutHelper& layout) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;
    void OnTimer(unsigned id) override;
    void OnSysColorChange() override;
    void OnMouseMove(KXPoint point) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLButtonDown(KXPoint point) override;
    void OnLButtonUp(KXPoint point) override;
    void OnLButtonDblClk(KXPoint point) override;
    void OnLButtonTplClk(KXPoint point) override;
    void OnMouseWheel(short delta, KXPoint point) override;
    void OnScrollY(int delta) override;
    int OnGetCursor(KXPoint point) override;
    KXString OnGetTooltipText(KXPoint point) override;
    bool OnContextMenu(const KXWndPtr& window, KXPoint screenPoint) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned character, unsigned repeat, unsigned flags) override;
    void OnSetFocus(const KXWndPtr& previous) override;
    void OnKillFocus(const KXWndPtr& next) override;
    // True for a press or a release of Command, which changes what looks like a link.
    virtual bool WindowProc(unsigned message, long long wParam, long long lParam);

    // For the engine
    KXControlWnd* GetWnd() override { return this; }
    KXFont* GetMainFont() override { return &m_font; }
    void OnChange() override { FireEvent(EVENT_TEXT_CHANGED); }
    void OnChangesStop() override { FireEvent(EVENT_TEXT_CHANGES_STOPPED); }
    void OnEditFinished() override { FireEvent(EVENT_EDIT_FINISHED); }
    bool LayoutScrollbars(CLayoutHelper& layout) override;
    bool UpdateScrollbars() override;
    KXSuggestion* CreateSuggestionObject() override;
    // A paste of what the field itself copied puts back what it held; any other text is the user's own, as if typed.
    void InsertPasted(const KXString& text, KXEditDataModes mode, bool ownCopy) override;
    // Marked as typed.
    bool InsertTyped(const KXString& text, bool keepSelected, KXEditDataModes mode) override;
    // The history keeps with each text which of its characters the user typed, and undo and redo bring that back.
    void OnSavingState(KXEditCtrlState& state) override;
    void OnRestoringState(const KXEditCtrlState& state) override;

    // Options, like the engine's
    EFrameStyles m_nFrameStyle = EFrameStyles::Edit;
    int m_nIdealWidth = 24; // in average characters

protected:
    // Clearing `drawText` keeps the text from being drawn over it.
    virtual bool RenderBackground(CGDIBuffer* buffer, KXRect rect, KXPoint mouse, bool& drawText);
    virtual void RenderInstructions(CGDIBuffer* buffer);
    // A press that is not on a button. The position is invalid beside the text.
    virtual bool ProcessLButtonDown(KXPoint point, KXEditCtrlPosition& position);

    virtual void OnScrollbarChangeVertical();
    virtual void OnMenuClick() { MenuClick(); }
    virtual void OnClearClick() { Clear(); }
    virtual void OnGoClick() { ProcessGo(); }
    virtual void OnDropClick() { ProcessDropButton(); }

    // Losing the focus does not end editing meanwhile.
    bool m_bDropDownShowing = false;

private:
    KXTypedWndPtr<KXButton> AddSearchButton(const wchar_t* skinName, const wchar_t* tooltip,
                                            void (KXEditCtrl::*onClick)());
    void CreateScrollbars();
    int GetScrollRange();
    void LayoutGoOrClearButton(CLayoutHelper& layout);
    void LayoutMenuButton(KXRect strip);
    KXSize MeasureLaidOutText() const;
    int GetMinimumFrameHeight() const;

    void GetColors();
    int GetFrameState(KXRect rect, KXPoint mouse);
    void RedrawLinesAt(KXPoint point);

    KXEditCtrlPosition GetPositionAt(KXPoint point);
    bool GetIsLinkAt(const KXEditCtrlPosition& position) const;
    void ParseTagsAt(const KXEditCtrlPosition& position, KXEditCtrlTagStack& stack) const;
    bool GetIsInsertable(wchar_t character) const;
    bool ChooseDiacriticVersion(wchar_t& character);
    bool GetKeepsEditingFor(const KXWndPtr& next);
    // Brings the record of typed characters up to the shown text. What changed since is no typing, but for what is
    // being typed.
    void TrackTyping() const;

    KXScrollbarCustomControlHelper m_Scrollbars;
    KXString m_strGiven;
    KXString m_strShownGiven;
    bool m_bShowsGiven = false;
    // While the field takes a text that it is given.
    bool m_bGiving = false;
    // The shown text when last looked at, and for each of its characters whether the user typed it.
    mutable KXString m_strTracked;
    mutable std::vector<bool> m_aryTyped;
    // While a text is typed: the record before it, and how many shown characters it types over.
    struct TypedText
    {
        KXString before;
        std::vector<bool> typed;
        int over;
    };
    std::optional<TypedText> m_Typing;
    // The inner margins of the frame.
    KXRect m_rcIndent;
    KXString m_strTooltip;
};
