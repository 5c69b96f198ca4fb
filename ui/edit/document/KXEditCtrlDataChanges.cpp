#include "ui/edit/document/KXEditCtrlData.h"

#include "core/containers/KXStringArray.h"
#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "ui/edit/document/KXEditCtrlElement.h"
#include "ui/edit/document/KXEditCtrlProbe.h"
#include "ui/edit/document/KXEditCtrlTagStack.h"
#include "ui/window/CClipboardHelper.h"

#include <algorithm>

namespace
{

constexpr int kUnlimitedRoom = INT_MAX;

void CutPlainText(KXString& text, int room)
{
    int length = 0;
    // A line feed comes out as CR LF.
    while (length < text.GetLength() && (room -= text[length] == L'\n' ? 2 : 1) >= 0)
        length++;
    text = text.Left(length);
}

void CutMarkup(KXString& text, int room)
{
    int keptEnd = 0;
    for (int index = 0; text[index];)
    {
        const KXEditCtrlElement element = KXEditCtrlElement::Read(text, index);
        index = element.m_nEnd;
        if (!element.GetIsShown())
            continue;
        if (room-- <= 0)
        {
            text = keptEnd > 0 ? KXEditCtrlTagStack(nullptr).GetRangeWithMatchingTags(text, 0, keptEnd) : KXString();
            return;
        }
        keptEnd = index;
    }
}

void NormalizeMarkup(KXString& text)
{
    text.ReplaceNoCase(L"<br>", KXEditCtrlElement::kLineBreak);
    text.ReplaceNoCase(L"<br >", KXEditCtrlElement::kLineBreak);
    text.Replace(L'\t', L' ');
    text.RemoveSpans(L"<!--", L"-->");
}

// Lines between CR LF become the values of a list; any other break ends the text.
KXString JoinLinesAsValues(KXString text)
{
    text.Replace(L"\r\n", L";");
    return text.TrimRight(L"; ").SpanExcluding(L"\r\n");
}

} // namespace

bool KXEditCtrlData::InsertString(KXString text, bool keepSelected, KXEditDataModes mode, int caretOffset)
{
    if (text.IsEmpty() || !GetEnabled() || GetIsReadOnly())
        return false;

    m_Selection.Validate();
    const bool replaces = m_Selection.GetIsRangeSelected();
    MakeInsertStringValid(text, mode, replaces ? GetText(/*selectedOnly=*/true).GetLength() : 0);
    const auto splice = [&text](const KXEditCtrlPosition& start, const KXEditCtrlPosition& end) {
        return start.GetToken().Left(start.m_nOffset) + text + end.GetToken().Mid(end.m_nOffset);
    };
    if (text.IsEmpty() || !GetPassesFilter(splice(m_Selection.GetEarlier(), m_Selection.GetLater())))
        return false;

    // A field that was never given a text has yet to record the empty one, which undo returns to.
    if (m_History.GetCount() == 0)
        SaveUndo();

    const KXEditCtrlProbe probe(this);
    if (replaces)
        m_Selection.Delete(0);
    if (probe.GetGone())
        return false;
    if (m_aryTokens.IsEmpty())
        m_aryTokens.Add(CreateToken({}));

    const KXEditCtrlPosition start = m_Selection.m_Caret;
    const bool mayComplete = !m_bSuggestions && start.GetIsTokenEnd();
    const KXString typed = splice(start, start);
    KXEditCtrlToken* token = GetTokenAt(start.m_nToken);
    token->SetToken(typed);

    m_Selection.m_Caret.m_nOffset = std::clamp(start.m_nOffset + text.GetLength() + caretOffset, 0, typed.GetLength());
    m_Selection.m_Anchor = replaces && keepSelected ? start : m_Selection.m_Caret;
    ForgetAutoComplete();

    if (const KXString completed = mayComplete ? FindCompletion(typed) : KXString(); !completed.IsEmpty())
    {
        token->SetToken(typed + completed.Mid(typed.GetLength()));
        m_Selection.m_Anchor.m_nOffset = completed.GetLength();
        m_nAutoCompleteToken = start.m_nToken;
        m_strAutoCompleteText = completed;
    }
    PublishText(EDIT_FIRE_IF_CHANGED);
    return true;
}

// The token's text with its last word replaced by the longer choice that it begins, or nothing.
KXString KXEditCtrlData::FindCompletion(const KXString& typed)
{
    KXStringArray choices;
    if (!GetAutoCompleteTokenChoices(choices) || choices.IsEmpty())
        return {};

    const KXString word = typed.SpanExcludingReverse(GetAutoCompleteBreakingCharacters());
    const KXString completed =
        typed.Left(typed.GetLength() - word.GetLength()) + GetAutoCompleteText(word, choices, /*choiceCase=*/true);
    const int added = completed.GetLength() - typed.GetLength();
    return added > 0 && added <= GetFreeRoom() && GetPassesFilter(completed) ? completed : KXString();
}

void KXEditCtrlData::MakeInsertStringValid(KXString& text, KXEditDataModes mode, int replacedLength) const
{
    if (!GetPassesFilter(text))
        text.Empty();

    if (m_bRich && mode == EDIT_DATA_DISPLAY)
        text.Htmlify(KXString::kHtmlQuote);
    else if (m_bRich)
        NormalizeMarkup(text);

    const wchar_t* lineBreak = m_bRich ? KXEditCtrlElement::kLineBreak : L"\n";
    if (!m_bMultiLine || (m_bRich && mode == EDIT_DATA_INTERNAL))
        lineBreak = L" ";
    text.FixLineBreaks(/*tidy=*/false, lineBreak);
    if (!m_bKeepTabs)
        text.Replace(L"\t", L"    ");

    if (const int room = GetFreeRoom(); room != kUnlimitedRoom)
        (m_bRich ? CutMarkup : CutPlainText)(text, room + replacedLength);
}

bool KXEditCtrlData::GetPassesFilter(const KXString& text) const
{
    IStringHelper* strings = m_bTextFilter ? GetStringHelper() : nullptr;
    return !strings || strings->GetIsAcceptableText(text);
}

// Negative when the text is already too long.
int KXEditCtrlData::GetFreeRoom() const
{
    return m_nMaximumLength > 0 ? m_nMaximumLength - GetText().GetLength() : kUnlimitedRoom;
}

void KXEditCtrlData::Delete()
{
    DeleteAndUpdate(1);
}

void KXEditCtrlData::DeleteAndUpdate(int direction)
{
    if (GetIsReadOnly() || !GetEnabled())
        return;

    const KXEditCtrlProbe probe(this);
    m_Selection.Delete(direction);
    if (!probe.GetGone())
        Clean();
    if (!probe.GetGone())
        UpdateAfterTokensChanged(/*tokensReplaced=*/false, EDIT_FIRE_IF_CHANGED);
}

void KXEditCtrlData::Cut()
{
    if (m_bPassword)
        return;
    Copy();
    Delete();
}

void KXEditCtrlData::Copy()
{
    if (m_bPassword)
        return;
    m_strCopied = GetText(/*selectedOnly=*/true);
    CClipboardHelper::StringToClipboard(m_strCopied, nullptr, /*append=*/false);
    if (m_bRich)
        CClipboardHelper::HTMLToClipboard(GetText(/*selectedOnly=*/true, EDIT_DATA_BALANCED), nullptr, /*append=*/true);
}

void KXEditCtrlData::Paste()
{
    // Reading the clipboard may wait for another program.
    const KXEditCtrlProbe probe(this);
    KXString text;
    const bool isMarkup = m_bRich && CClipboardHelper::HTMLFromClipboard(text, nullptr) && !text.IsEmpty();
    if ((!isMarkup && !CClipboardHelper::StringFromClipboard(text, nullptr)) || probe.GetGone())
        return;

    const bool ownCopy = !isMarkup && text == m_strCopied;
    InsertPasted(m_bMultiLine ? text : JoinLinesAsValues(text), isMarkup ? EDIT_DATA_INTERNAL : EDIT_DATA_DISPLAY,
                 ownCopy);
}

void KXEditCtrlData::Clear()
{
    const KXEditCtrlProbe probe(this);
    // As internal text, so that tags with nothing between them go too.
    SetText({}, EDIT_FIRE_IF_CHANGED, EDIT_DATA_INTERNAL);
    if (!probe.GetGone() && !m_bEditing)
        StartEditing();
}

bool KXEditCtrlData::SaveUndo()
{
    auto state = std::make_unique<KXEditCtrlState>();
    state->m_pData = this;
    state->m_Selection = m_Selection;
    for (const KXEditCtrlToken* token : m_aryTokens)
        state->m_aryTokens.Add(token->CreateCopy());
    OnSavingState(*state);
    return m_History.Add(state.release());
}

void KXEditCtrlData::Undo()
{
    const KXEditCtrlState* state = m_History.Undo();
    RestoreState(state, /*selectAll=*/m_History.GetPosition() == 0);
}

void KXEditCtrlData::Redo()
{
    RestoreState(m_History.Redo(), /*selectAll=*/false);
}

void KXEditCtrlData::RestoreState(const KXEditCtrlState* state, bool selectAll)
{
    if (!state)
        return;

    const KXEditCtrlProbe probe(this);
    const KXEditCtrlPositionRange selection = state->m_Selection;
    m_History.SetLocked(true);
    m_aryTokens.RemoveAll();
    for (const KXEditCtrlToken* token : state->m_aryTokens)
        m_aryTokens.Add(token->CreateCopy());
    OnRestoringState(*state);

    if (UpdateAfterTokensChanged(/*tokensReplaced=*/true, EDIT_FIRE_IF_CHANGED))
    {
        m_Selection = selection;
        if (selectAll)
            SelectAll();
        StartEditing(nullptr, EDIT_SELECT_KEEP);
    }
    if (!probe.GetDeleted())
        m_History.SetLocked(false);
}
