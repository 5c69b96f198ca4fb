#pragma once

#include "core/containers/KXMap.h"
#include "core/containers/KXPtr.h"
#include "ui/edit/document/CHistoryArray.h"
#include "ui/edit/document/ISpellChecker.h"
#include "ui/edit/document/KXEditCtrlPosition.h"
#include "ui/edit/document/KXEditCtrlTextDrawer.h"
#include "ui/edit/document/KXEditCtrlToken.h"
#include "ui/window/KXWndPtr.h"

#include <optional>
#include <vector>

class IKXMenu;
class KXButton;
class KXControlWnd;
class KXEditCtrlTag;
class KXEditCtrlTagStack;
class KXMenuInfoEx;
class KXMenuManager;
class KXStringArray;
class KXSuggestion;

// The form of a text that goes into or comes out of an edit control.
enum KXEditDataModes
{
    // What the user sees. Plain text comes out with CR LF for its line breaks.
    EDIT_DATA_DISPLAY = 0,
    // As it is stored. In inserted markup a line break counts as a blank.
    EDIT_DATA_INTERNAL = 1,
    // The same, but a selection comes out with its matching tags, and an inserted line break stays one.
    EDIT_DATA_BALANCED = 2,
};

// Whether a change is announced.
enum KXEditFireUpdateModes
{
    EDIT_FIRE_NEVER = 0,
    EDIT_FIRE_IF_CHANGED = 1,
    EDIT_FIRE_ALWAYS = 2,
};

enum KXEditReadOnlyModes
{
    EDIT_EDITABLE = 0,
    EDIT_READ_ONLY = 1,
};

// What becomes of the selection when editing starts.
enum KXEditSelectModes
{
    EDIT_SELECT_BY_OPTION = -1,
    EDIT_SELECT_KEEP = 0,
    EDIT_SELECT_ALL = 1,
};

enum KXEditTimers : unsigned
{
    EDIT_TIMER_CHANGES_STOP = 1,
    EDIT_TIMER_CARET_BLINK = 2,
    EDIT_TIMER_DEFERRED_FOCUS = 3,
};

// One step of the undo history.
struct KXEditCtrlState
{
    KXEditCtrlData* m_pData = nullptr;
    KXOwnedPtrArray<KXEditCtrlToken> m_aryTokens;
    KXEditCtrlPositionRange m_Selection;
    // What the window keeps of the state besides: for each shown character, whether the user typed it.
    std::optional<std::vector<bool>> m_aryTyped;
};

// The editing engine of an edit control: its text, selection, layout, history and options. It is a base of its window,
// which it reaches through the hooks. Owners write the options directly, before the control is used.
//
// Whatever changes the text, or starts or ends editing, tells the owner, who may destroy the control. The operation
// then stops, and so must its caller: hold a KXWndDeleteProbe.
class KXEditCtrlData : public ISpellCheckerCallback
{
public:
    static constexpr unsigned kCaretBlinkMS = 530;
    static constexpr int kMaxUndoStates = 1000;

    KXEditCtrlData();
    virtual ~KXEditCtrlData();
    KXEditCtrlData(const KXEditCtrlData&) = delete;
    KXEditCtrlData& operator=(const KXEditCtrlData&) = delete;

    void SpellChecker_LoadFinished(ISpellChecker* checker, bool success) override;

    // The text

    // Without a selected range, `selectedOnly` gives the whole text too.
    virtual KXString GetText(bool selectedOnly = false, KXEditDataModes mode = EDIT_DATA_DISPLAY) const;
    // Replacing the text ends editing. Only display text is normalised; markup is stored as it is.
    virtual bool SetText(const KXString& text, KXEditFireUpdateModes fire = EDIT_FIRE_IF_CHANGED,
                         KXEditDataModes mode = EDIT_DATA_DISPLAY);
    // No token, or only an empty one.
    bool GetIsTextEmpty() const;
    // Gives the token's index, or -1 when none was added.
    int AddToken(KXString text, bool allowEmpty, KXEditFireUpdateModes fire, KXEditDataModes mode);
    // Null when there is no such token.
    KXEditCtrlToken* GetTokenAt(int index) const;
    KXString GetTokenText(const KXEditCtrlToken* token) const;
    KXEditCtrlToken* GetTokenFromPoint(KXPoint point, bool addScroll, bool snap);
    // 0 and 0 for a token outside the selection.
    void GetSelectedTokenPortion(const KXEditCtrlToken* token, int& start, int& end) const;
    // Ends every change: lays out, records and announces. False only when the control is gone.
    bool UpdateAfterTokensChanged(bool tokensReplaced, KXEditFireUpdateModes fire);
    void ProcessQueuedOnChangesStop();

    // Editing and the caret

    // True when the control is editing afterwards. The position may be null.
    bool StartEditing(KXEditCtrlPosition* position = nullptr, KXEditSelectModes select = EDIT_SELECT_BY_OPTION);
    // False only when the control is gone.
    bool FinishEditing(bool update);
    void PositionCaret();
    void HideCaret();
    void End();
    void SelectAll();
    bool EnsureVisible(const KXEditCtrlPosition& position);
    bool GetShouldDrawInstructions();
    bool GetIsReadOnly() const { return m_nReadOnlyMode != EDIT_EDITABLE; }
    // The main font or, without one, the default font; and its line height.
    IKXFont* GetMainFontOrDefault();
    int GetMainFontHeight();

    // Changes

    // True when the key was taken.
    virtual bool ProcessKeyDown(int key, bool command, bool shift);
    // Replaces the selection. The caret ends `caretOffset` stored characters from the end of the insertion. False,
    // changing nothing, when none of the text may go in.
    bool InsertString(KXString text, bool keepSelected = false, KXEditDataModes mode = EDIT_DATA_DISPLAY,
                      int caretOffset = 0);
    // Makes it fit to be stored. `replacedLength` display characters are about to go, and count as free room.
    void MakeInsertStringValid(KXString& text, KXEditDataModes mode, int replacedLength = 0) const;
    void Delete();
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    bool SaveUndo();
    void Undo();
    void Redo();

    // Formatting, in rich mode

    void Bold();
    void Italic();
    void Underline();
    // Applies the tag to the selection or, when it is in force there and is no font tag, removes it. True only when an
    // empty pair was inserted at the caret. The flag is not read.
    bool TagSelection(const KXEditCtrlTag* tag, bool = false);
    // Fills the stack with the tags in force where the selection starts.
    bool GetSelectionTagStack(KXEditCtrlTagStack& stack) const;
    // Both remove each opening tag that is directly followed by its own closing tag, and carry the selection along.
    void Clean();
    bool Clean(KXString& text);

    // The menu, completion and suggestions

    virtual void ShowMenu(KXPoint screenPoint);
    void MenuClick();
    KXMenuInfoEx TrackMenu(KXMenuManager& manager, KXPoint screenPoint);
    bool AddStandardItemsToMenu(IKXMenu* menu, KXEditCtrlPosition* position);
    bool ProcessStandardMenuItems(KXMenuInfoEx& info);
    // The one choice that the prefix begins, or nothing.
    KXString GetAutoCompleteText(const KXString& prefix, const KXStringArray& choices, bool choiceCase);
    bool AcceptAutoComplete();
    // Every update and every operation of the selection does this; code that moves a position by itself has to.
    void ForgetAutoComplete();
    void ShowSuggestions();
    void HideSuggestions();
    bool GetSuggestionsShowing(bool requireSelection);
    void MacTextBox();

    // Hooks

    virtual KXControlWnd* GetWnd() { return nullptr; }
    virtual KXFont* GetMainFont() { return nullptr; }
    virtual KXString GetInstructions() { return m_strInstructions; }
    virtual bool GetShowInstructionsBold(const KXString& /*instructions*/) { return false; }
    virtual bool GetEnabled();
    virtual bool GetCenterText() { return m_bCenterText; }
    virtual bool GetGoEnabled() { return false; }
    virtual bool GetClearEnabled() { return true; }
    virtual bool GetDropButtonEnabled() { return false; }
    virtual bool GetEditStartsNewToken() { return false; }
    virtual bool ProcessEnter();
    // Opens the link that is in force in the stack.
    virtual bool ProcessLeftClickClickableItem(KXPoint point, KXEditCtrlPosition& position, KXEditCtrlTagStack& stack);
    virtual bool ProcessGo() { return true; }
    virtual bool ProcessDropButton() { return true; }
    virtual void OnStartEditing() {}
    virtual void OnChange() {}
    virtual void OnChangesStop() {}
    virtual void OnEditFinished() {}
    virtual int GetOnChangesStopDelayMS() { return m_nChangesStopDelayMS; }
    virtual bool UpdateAfterContextChanged() { return true; }
    virtual bool GetAutoCompleteTokenChoices(KXStringArray& /*choices*/) { return false; }
    virtual KXString GetAutoCompleteBreakingCharacters() { return {}; }
    virtual bool LayoutScrollbars(CLayoutHelper& /*layout*/) { return true; }
    virtual bool UpdateScrollbars() { return true; }
    virtual bool GetRemoveAccents() const { return false; }
    // The caller owns what these two make.
    virtual KXSuggestion* CreateSuggestionObject() { return nullptr; }
    virtual KXEditCtrlToken* CreateToken(const KXString& text);
    // Inserts what was read from the clipboard; `ownCopy` when it is the text this field last copied there.
    virtual void InsertPasted(const KXString& text, KXEditDataModes mode, bool /*ownCopy*/)
    {
        InsertString(text, /*keepSelected=*/false, mode);
    }
    // Inserts over the selection a text that the user brings in, as typed, chosen from a prompt or a correction.
    virtual bool InsertTyped(const KXString& text, bool keepSelected, KXEditDataModes mode)
    {
        return InsertString(text, keepSelected, mode);
    }
    // A state of the history is recorded, or its text has just come back, before anyone hears of it.
    virtual void OnSavingState(KXEditCtrlState& /*state*/) {}
    virtual void OnRestoringState(const KXEditCtrlState& /*state*/) {}

    // Options

    bool m_bMultiLine = false;
    bool m_bRich = false;
    bool m_bPassword = false;
    KXEditReadOnlyModes m_nReadOnlyMode = EDIT_EDITABLE;
    int m_nMaximumLength = -1; // of the display text; 0 or less is no limit
    bool m_bKeepTabs = false;
    bool m_bTextFilter = false; // only text that the host's string helper accepts goes in
    bool m_bSelectAllOnStart = true;
    bool m_bWantsReturn = false;
    bool m_bReturnFiresEvent = false;
    bool m_bReturnFinishesEditing = false;
    int m_nChangesStopDelayMS = 10;
    bool m_bSuggestions = false; // a popup in place of inline completion
    bool m_bFormattingMenu = false;
    bool m_bShowMenuButton = false;
    bool m_bShowClearButton = false;
    bool m_bCenterText = false;
    bool m_bRightToLeft = false;
    bool m_bFieldLabels = false;
    bool m_bNoBackground = false;
    KXPtr<ISpellChecker> m_pSpellChecker;

    KXString m_strInstructions; // the hint in an empty control
    bool m_bShowInstructions = true;
    bool m_bInstructionsWhenFocused = false;
    int m_nInstructionsFormat = TEXT_CENTER | TEXT_VCENTER;

    // Without custom colours the window fills them before each paint.
    bool m_bCustomColors = false;
    uint32_t m_nTextColor = kDefaultColor;
    uint32_t m_nSelectedTextColor = kDefaultColor;
    uint32_t m_nInstructionsColor = kDefaultColor;
    uint32_t m_nHoveredLinkColor = kDefaultColor;
    uint32_t m_nBackColor = kDefaultColor;
    uint32_t m_nSelectionBackColor = kDefaultColor;

    // State, shared with the window, the drawer and the positions

    KXOwnedPtrArray<KXEditCtrlToken> m_aryTokens;
    KXEditCtrlTextDrawer m_Drawer{this};
    KXEditCtrlPositionRange m_Selection{this};
    CHistoryArray<KXEditCtrlState> m_History{kMaxUndoStates};
    KXFont m_fontBold;
    KXMap<wchar_t, wchar_t, KXSize, KXSize, true> m_mapCharacterSizes; // in the main font

    bool m_bEditing = false;
    bool m_bInMenu = false;
    bool m_bMouseSelecting = false;
    bool m_bChangesStopPending = false;
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    KXRect m_rcControl;
    KXRect m_rcText;
    KXRect m_rcCaret;        // empty while there is no caret
    int m_nBlinkCounter = 0; // the caret shows on even counts

    KXTypedWndPtr<KXButton> m_pMenuButton;
    KXTypedWndPtr<KXButton> m_pClearButton;
    KXTypedWndPtr<KXButton> m_pGoButton;
    KXTypedWndPtr<KXButton> m_pDropButton;

    // The token with an offered completion, or -1, and the text it gets when that is accepted.
    int m_nAutoCompleteToken = -1;
    KXString m_strAutoCompleteText;
    KXPtr<KXSuggestion> m_pSuggestion;

private:
    bool PublishText(KXEditFireUpdateModes fire);
    bool BeginEditing(KXEditCtrlPosition* position, bool wasEditing, bool selectAll);
    bool PlaceCaretForEditing(KXEditCtrlPosition* position);

    void ProcessEscape(bool shift);
    void ProcessReturn();
    void ProcessArrow(int direction, bool byWord, KXEditRangeEnds which);
    void ProcessLineStep(int lines, KXEditRangeEnds which);
    void ProcessHomeOrEnd(bool end, bool command, KXEditRangeEnds which);
    bool ProcessShortcut(wchar_t letter);
    void ShowMovedCaret(bool wasSelected);

    bool GetPassesFilter(const KXString& text) const;
    int GetFreeRoom() const;
    KXString FindCompletion(const KXString& typed);
    void DeleteAndUpdate(int direction);
    void RestoreState(const KXEditCtrlState* state, bool selectAll);
    void JoinTokens();

    bool m_bInStartEditing = false;
    // What this field last put on the clipboard, as text.
    KXString m_strCopied;
    // The internal text as it was last recorded.
    KXString m_strLastText;
};
