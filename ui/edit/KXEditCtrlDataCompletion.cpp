#include "ui/edit/document/KXEditCtrlData.h"

#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "ui/edit/suggestion/KXEditSuggestion.h"
#include "ui/window/KXControlWnd.h"

KXString KXEditCtrlData::GetAutoCompleteText(const KXString& prefix, const KXStringArray& choices, bool choiceCase)
{
    IStringHelper* strings = GetStringHelper();
    if (!strings)
        return {};

    const KXString* match = nullptr;
    for (const KXString& choice : choices)
    {
        if (choice.GetLength() < prefix.GetLength() ||
            strings->Find(choice, prefix, IStringHelper::FIND_NO_CASE | IStringHelper::FIND_AT_START) != 0)
            continue;
        if (match && choice != *match)
            return {};
        match = &choice;
    }
    if (!match)
        return {};
    return choiceCase ? *match : prefix + match->Mid(prefix.GetLength());
}

bool KXEditCtrlData::AcceptAutoComplete()
{
    if (m_nAutoCompleteToken < 0)
        return false;

    if (KXEditCtrlToken* token = GetTokenAt(m_nAutoCompleteToken))
        token->SetToken(m_strAutoCompleteText);
    m_Selection.m_Caret = m_Selection.m_Anchor;
    m_Selection.Validate();
    ForgetAutoComplete();
    UpdateAfterTokensChanged(/*tokensReplaced=*/false, EDIT_FIRE_IF_CHANGED);
    return true;
}

void KXEditCtrlData::ShowSuggestions()
{
    if (!m_pSuggestion && m_bSuggestions)
        m_pSuggestion.Assign(CreateSuggestionObject());
    if (m_pSuggestion)
        m_pSuggestion->Show(KXEditSuggestion::SplitText(*this).word, GetWnd());
}

void KXEditCtrlData::HideSuggestions()
{
    if (m_pSuggestion)
        m_pSuggestion->Hide();
}

bool KXEditCtrlData::GetSuggestionsShowing(bool requireSelection)
{
    return m_pSuggestion && m_pSuggestion->GetShowing() && (!requireSelection || m_pSuggestion->GetHasSelection());
}
