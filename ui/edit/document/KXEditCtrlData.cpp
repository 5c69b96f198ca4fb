/*
 * Holds the text of an edit control as a list of tokens and carries out what follows from a
 * change: layout, undo recording, change events and the caret. SetText() and AddToken() alter the
 * list and end in UpdateAfterTokensChanged(), which passes on to PublishText(). StartEditing() and
 * FinishEditing() bracket an editing session, marked by m_bEditing. Hooks called along the way can
 * destroy the control, so probes are created before them and asked afterwards, and a false result
 * travels up to stop each caller.
 */
#include "ui/edit/document/KXEditCtrlData.h"

#include "core/app/CWebBrowserHelper.h"
#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "ui/controls/KXScrollbarCustomControlHelper.h"
#include "ui/edit/document/KXEditCtrlProbe.h"
#include "ui/edit/document/KXEditCtrlTagStack.h"
#include "ui/edit/suggestion/KXSuggestion.h"
#include "ui/window/ControlEvents.h"

#include <algorithm>

namespace
{

void RemoveAccents(KXString& text)
{
    // Works in place on the string's own buffer; without a string helper the text stays as it is.
    if (IStringHelper* strings = GetStringHelper())
    {
        strings->RemoveAccents(text.GetBuffer());
        text.ReleaseBuffer();
    }
}

} // namespace

KXEditCtrlData::KXEditCtrlData() = default;

KXEditCtrlData::~KXEditCtrlData()
{
    // The data deletes the spell checker that an owner assigned, so one checker must not be given
    // to two controls.
    m_pSuggestion.Delete();
    m_pSpellChecker.Delete();
}

void KXEditCtrlData::SpellChecker_LoadFinished(ISpellChecker*, bool)
{
    // The layout is redone whether or not loading succeeded.
    GetWnd()->Layout();
}

KXString KXEditCtrlData::GetText(bool selectedOnly, KXEditDataModes mode) const
{
    const bool ofSelection = selectedOnly && m_Selection.GetIsRangeSelected();
    KXString whole;
    for (const KXEditCtrlToken* token : m_aryTokens)
    {
        KXString text = GetTokenText(token);
        if (ofSelection)
        {
            int start = 0;
            int end = 0;
            GetSelectedTokenPortion(token, start, end);
            // Tokens outside the selection report 0 and 0 and are skipped here. The others are
            // joined without a separator.
            if (end <= start)
                continue;
            text = m_bRich && mode == EDIT_DATA_BALANCED
                       ? KXEditCtrlTagStack(this).GetRangeWithMatchingTags(text, start, end)
                       : text.Mid(start, end - start);
        }
        else if (GetRemoveAccents())
        {
            RemoveAccents(text);
        }

        if (mode == EDIT_DATA_DISPLAY && m_bRich)
            text = KXEditCtrlTagStack(this).GetDisplayFromInternalString(text);
        else if (mode == EDIT_DATA_DISPLAY)
            text.FixLineBreaks(/*tidy=*/false, L"\r\n");
        whole += text;
    }
    return whole;
}

bool KXEditCtrlData::SetText(const KXString& text, KXEditFireUpdateModes fire, KXEditDataModes mode)
{
    // Compared in the caller's own mode, so display text is held against display text. Equal text
    // returns before anything is touched, which keeps the caret and a running edit.
    if (fire != EDIT_FIRE_ALWAYS && GetText(/*selectedOnly=*/false, mode) == text)
        return true;

    m_aryTokens.RemoveAll();
    AddToken(text, /*allowEmpty=*/false, fire, mode);
    return true;
}

bool KXEditCtrlData::GetIsTextEmpty() const
{
    return m_aryTokens.IsEmpty() || (m_aryTokens.GetCount() == 1 && m_aryTokens[0]->GetIsEmpty());
}

int KXEditCtrlData::AddToken(KXString text, bool allowEmpty, KXEditFireUpdateModes fire, KXEditDataModes mode)
{
    if (mode == EDIT_DATA_DISPLAY)
        MakeInsertStringValid(text, mode);
    // The update below runs even when no token is added, because SetText() with an empty string
    // relies on it to publish the emptied list.
    const int index = allowEmpty || !text.IsEmpty() ? m_aryTokens.Add(CreateToken(text)) : -1;
    UpdateAfterTokensChanged(/*tokensReplaced=*/true, fire);
    return index;
}

KXEditCtrlToken* KXEditCtrlData::CreateToken(const KXString& text)
{
    return new KXEditCtrlTextToken(this, text);
}

KXEditCtrlToken* KXEditCtrlData::GetTokenAt(int index) const
{
    return m_aryTokens.GetIsValidIndex(index) ? m_aryTokens[index] : nullptr;
}

KXString KXEditCtrlData::GetTokenText(const KXEditCtrlToken* token) const
{
    return token ? token->GetToken() : KXString();
}

KXEditCtrlToken* KXEditCtrlData::GetTokenFromPoint(KXPoint point, bool addScroll, bool snap)
{
    KXEditCtrlPosition position(this);
    position.SetFromPoint(point, addScroll, snap, /*anyPiece=*/true);
    return GetTokenAt(position.m_nToken);
}

void KXEditCtrlData::GetSelectedTokenPortion(const KXEditCtrlToken* token, int& start, int& end) const
{
    start = end = 0;
    // Earlier and later ends are used, so the direction of selecting does not matter. For a
    // selection from token 1, offset 3, to token 2, offset 4, a token 1 of 10 characters gives 3
    // to 10 and token 2 gives 0 to 4.
    const KXEditCtrlPosition& first = m_Selection.GetEarlier();
    const KXEditCtrlPosition& last = m_Selection.GetLater();
    const int index = m_aryTokens.Find(token);
    if (!token || index < 0 || index < first.m_nToken || index > last.m_nToken || !m_Selection.GetIsRangeSelected())
        return;

    if (index == first.m_nToken)
        start = std::max(first.m_nOffset, 0);
    end = token->GetTokenDisplayCharacters();
    if (index == last.m_nToken)
        end = std::min(end, last.m_nOffset);
}

bool KXEditCtrlData::UpdateAfterTokensChanged(bool tokensReplaced, KXEditFireUpdateModes fire)
{
    // The offered completion refers to a token by index, which may now mean another token.
    ForgetAutoComplete();
    if (tokensReplaced)
    {
        m_Selection.Validate();
        // PublishText() follows below, so no update is asked for here; with one, this method would
        // be entered again and publish twice.
        if (!FinishEditing(/*update=*/false))
            return false;
    }
    return PublishText(fire);
}

// False when the control is gone.
bool KXEditCtrlData::PublishText(KXEditFireUpdateModes fire)
{
    // Without tokens the caret has nowhere to stand. Editing ends here without OnEditFinished().
    if (m_bEditing && m_aryTokens.IsEmpty())
    {
        HideCaret();
        m_bEditing = false;
    }

    const KXEditCtrlProbe probe(this);
    KXControlWnd* window = GetWnd();
    window->Layout();
    if (probe.GetGone())
        return false;

    const KXString text = GetText(/*selectedOnly=*/false, EDIT_DATA_INTERNAL);
    if (text == m_strLastText && fire != EDIT_FIRE_ALWAYS)
        return true;

    SaveUndo();
    // Each change restarts the timer, so a burst of typing leads to one OnChangesStop() after the
    // last change.
    window->KillTimer(EDIT_TIMER_CHANGES_STOP);
    m_bChangesStopPending = false;
    // Set before OnChange(), so a handler that updates again without altering the text is not
    // announced a second time. EDIT_FIRE_NEVER also gets this far: the change is recorded, just
    // not announced.
    m_strLastText = text;
    if (fire == EDIT_FIRE_NEVER)
        return true;

    ShowSuggestions();
    if (!probe.GetGone())
        OnChange();
    if (probe.GetGone())
        return false;

    window->SetTimer(EDIT_TIMER_CHANGES_STOP, GetOnChangesStopDelayMS());
    m_bChangesStopPending = true;
    return true;
}

void KXEditCtrlData::ProcessQueuedOnChangesStop()
{
    GetWnd()->KillTimer(EDIT_TIMER_CHANGES_STOP);
    // The flag is cleared before the call, so a change made inside OnChangesStop() can queue
    // another one.
    if (std::exchange(m_bChangesStopPending, false))
        OnChangesStop();
}

void KXEditCtrlData::ForgetAutoComplete()
{
    m_nAutoCompleteToken = -1;
    m_strAutoCompleteText.Empty();
}

bool KXEditCtrlData::StartEditing(KXEditCtrlPosition* position, KXEditSelectModes select)
{
    // Hooks and focus changes during a start may ask to start again; such nested calls are
    // refused.
    if (m_bInStartEditing)
        return false;

    const KXEditCtrlProbe probe(this);
    const bool selectAll = select == EDIT_SELECT_BY_OPTION ? m_bSelectAllOnStart : select != EDIT_SELECT_KEEP;
    // Read before FinishEditing() clears m_bEditing. Otherwise every restart would count as a
    // first one, calling OnStartEditing() and selecting everything again.
    const bool wasEditing = m_bEditing;
    m_bInStartEditing = true;
    const bool started = FinishEditing(/*update=*/true) && BeginEditing(position, wasEditing, selectAll);
    // As long as the object exists, the guard flag has to be reset below, or every later start
    // would be refused.
    if (probe.GetDeleted())
        return false;

    m_bInStartEditing = false;
    GetWnd()->Redraw();
    return started;
}

bool KXEditCtrlData::BeginEditing(KXEditCtrlPosition* position, bool wasEditing, bool selectAll)
{
    const KXEditCtrlProbe probe(this);
    KXControlWnd* window = GetWnd();
    // A disabled or read-only control is given the focus but no editing session.
    if (!GetEnabled() || GetIsReadOnly())
    {
        window->SetFocus();
        return false;
    }

    if (!wasEditing)
        OnStartEditing();
    if (probe.GetGone())
        return false;

    // Set before the focus moves, so whatever reacts to the focus already finds the control
    // editing.
    m_bEditing = true;
    window->SetFocus();
    if (probe.GetGone())
        return false;

    window->SetTimer(EDIT_TIMER_CARET_BLINK, kCaretBlinkMS);
    m_nBlinkCounter = 0;
    if (!PlaceCaretForEditing(position))
        return false;

    if (selectAll && !wasEditing)
        SelectAll();
    m_Selection.Validate();
    if (!m_Selection.m_Caret.GetIsValid() && !FinishEditing(/*update=*/true))
        return false;
    // The steps above can end the session again, as happens for an invalid caret, so the current
    // state is returned and not simply true.
    return m_bEditing;
}

// False when the control is gone.
bool KXEditCtrlData::PlaceCaretForEditing(KXEditCtrlPosition* position)
{
    if (position && position->GetIsValid())
        return m_Selection.SetPosition(*position, EDIT_BOTH);

    if (position)
    {
        KXEditCtrlPosition end(this);
        end.End(EDIT_MOVE_TEXT);
        const bool startsToken = GetEditStartsNewToken() && end.GetTokenLength() > 0;
        // An invalid position equal to the end of the text goes to the last token or, where
        // editing starts a new token, behind it: an end in a filled token 2 gives 3. Other invalid
        // positions go to token 0, and a negative index is raised to 0.
        const int token = *position == end ? std::max(end.m_nToken + (startsToken ? 1 : 0), 0) : 0;
        *position = KXEditCtrlPosition(this, token, 0);
        m_Selection.SetPosition(*position, EDIT_BOTH);
    }

    const KXEditCtrlPosition& caret = m_Selection.m_Caret;
    // The caret needs a token to stand in. The empty one goes in at the caret's own index and
    // moves the token there up by one.
    if (!caret.GetIsValid() || (GetEditStartsNewToken() && caret.GetTokenLength() > 0))
        m_aryTokens.InsertAt(caret.m_nToken, CreateToken({}));
    // Passing true for tokensReplaced would call FinishEditing() and end the session that is being
    // started.
    return UpdateAfterTokensChanged(/*tokensReplaced=*/false, EDIT_FIRE_IF_CHANGED);
}

bool KXEditCtrlData::FinishEditing(bool update)
{
    m_bMouseSelecting = false;
    if (!m_bEditing)
        return true;

    HideCaret();
    // Cleared before the hook, so a FinishEditing() called from inside it returns at once.
    m_bEditing = false;
    const KXEditCtrlProbe probe(this);
    OnEditFinished();
    if (probe.GetGone())
        return false;
    return !update || UpdateAfterTokensChanged(/*tokensReplaced=*/true, EDIT_FIRE_IF_CHANGED);
}

void KXEditCtrlData::PositionCaret()
{
    if (!m_bEditing)
        return;

    int line = 0;
    const int x = m_Selection.m_Caret.GetPositionX(line) - m_nScrollX;
    const int height = GetMainFontHeight();
    // Centres the caret on its line: a line centre at 30, a font height of 16 and a scroll of 10
    // give a top of 12.
    const int top = m_Drawer.GetLineRectangle(line, /*scrolled=*/false).CenterPoint().y - height / 2 - m_nScrollY;
    const KXRect caret(KXPoint(x, top), KXSize(1, height));
    // An unmoved caret keeps its blink rhythm; a moved one starts again at count 0, which is
    // visible.
    if (caret == m_rcCaret)
        return;

    HideCaret();
    m_rcCaret = caret;
    GetWnd()->Redraw(/*immediate=*/false, &caret);
    // HideCaret() has just stopped the timer, so it is started anew.
    GetWnd()->SetTimer(EDIT_TIMER_CARET_BLINK, kCaretBlinkMS);
    m_nBlinkCounter = 0;
}

void KXEditCtrlData::HideCaret()
{
    if (const KXRect caret = std::exchange(m_rcCaret, {}); !caret.IsEmpty())
        GetWnd()->Redraw(/*immediate=*/false, &caret);
    GetWnd()->KillTimer(EDIT_TIMER_CARET_BLINK);
}

void KXEditCtrlData::End()
{
    m_Selection.End(EDIT_MOVE_TEXT, EDIT_BOTH);
    GetWnd()->Redraw();
}

void KXEditCtrlData::SelectAll()
{
    // Both ends go to the start and then only the caret moves, which leaves it at the end of the
    // selected text.
    m_Selection.SetPosition(KXEditCtrlPosition(this, 0, 0), EDIT_BOTH);
    m_Selection.End(EDIT_MOVE_TEXT, EDIT_CARET);
    GetWnd()->Redraw();
}

bool KXEditCtrlData::EnsureVisible(const KXEditCtrlPosition& position)
{
    if (!position.GetIsValid())
        return false;

    KXEditCtrlPosition end(this);
    end.End(EDIT_MOVE_TEXT);
    int line = 0;
    // Both calls write the line number, so the position's has to come last: the vertical part
    // below uses its line, not that of the end.
    const int endX = end.GetPositionX(line);
    const int x = position.GetPositionX(line);

    // Positions are measured from the text rectangle's own left edge, so the end of the text shows at the right edge
    // at endX - right, as x does at x - right.
    int scrollX = std::max(std::min(m_nScrollX, x - m_rcText.left), x - m_rcText.right);
    // Right-to-left text scrolls from 0 downwards, other text from 0 upwards. With a text
    // rectangle from 0 to 100, no scroll yet, x at 150 and the end at 200, the result is 50. The
    // inner min and max with 0 keep the bounds in the order that std::clamp requires.
    if (m_bRightToLeft)
        scrollX = std::clamp(scrollX, std::min(endX - m_rcText.left, 0), 0);
    else
        scrollX = std::clamp(scrollX, 0, std::max(endX - m_rcText.right, 0));

    int scrollY = 0;
    if (m_bMultiLine)
    {
        const KXRect rect = m_Drawer.GetLineRectangle(line, /*scrolled=*/false);
        const int excess = rect.Height() - m_rcText.Height();
        // Where the line is taller than the view, the margin is at most the excess: a line of 40
        // in a view of 30 with a font height of 16 gets 10.
        const int margin = excess > 0 ? std::min(GetMainFontHeight(), excess) : GetMainFontHeight();
        scrollY = KXScrollbarHelpers::GetEnsureVisibleScrollY(m_rcText, m_nScrollY, rect.top, rect.bottom, margin,
                                                              /*place=*/false, /*allowNegative=*/false, 0.5f);
    }

    if (scrollX != m_nScrollX || scrollY != m_nScrollY)
    {
        m_nScrollX = scrollX;
        m_nScrollY = scrollY;
        UpdateScrollbars();
        GetWnd()->Redraw();
    }
    return true;
}

bool KXEditCtrlData::GetShouldDrawInstructions()
{
    if (!m_bShowInstructions || !GetIsTextEmpty() || !GetEnabled())
        return false;
    // A read-only control shows its hint even while focused, since nothing can be typed over it.
    return GetIsReadOnly() || m_bInstructionsWhenFocused ||
           !GetWnd()->GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/true);
}

IKXFont* KXEditCtrlData::GetMainFontOrDefault()
{
    const KXFont* font = GetMainFont();
    // The font object can exist without holding a font, so both are checked before the default is
    // used.
    return font && font->Get() ? font->Get() : GetDefaultFont();
}

int KXEditCtrlData::GetMainFontHeight()
{
    const IKXFont* font = GetMainFontOrDefault();
    return font ? font->GetLineHeight() : 0;
}

bool KXEditCtrlData::GetEnabled()
{
    return GetWnd()->IsWindowEnabled(/*includeParents=*/false);
}

bool KXEditCtrlData::ProcessEnter()
{
    GetWnd()->FireEvent(EVENT_EDIT_COMMIT);
    return true;
}

bool KXEditCtrlData::ProcessLeftClickClickableItem(KXPoint, KXEditCtrlPosition&, KXEditCtrlTagStack& stack)
{
    // Find() gives an index into the open tags, negative when no link is in force. The click then
    // counts as not handled, as it does when GotoURL() fails.
    const int link = stack.Find(kTagLink);
    return link >= 0 && CWebBrowserHelper::GotoURL(stack.m_aryOpenTags[link]->GetAttribute(L"href"));
}
