#include "ui/edit/suggestion/KXEditSuggestion.h"

#include "ui/edit/KXEditCtrl.h"

KXEditSuggestion::SplitResult KXEditSuggestion::SplitText(KXEditCtrlData& data)
{
    KXString value = data.GetText(/*selectedOnly=*/false, EDIT_DATA_DISPLAY);
    KXString earlierValues;
    if (const int separator = value.ReverseFind(L';'); separator > 0)
    {
        earlierValues = value.Left(separator + 1);
        value = value.Mid(separator + (value.GetAt(separator + 1) == L' ' ? 2 : 1));
    }
    const KXString word = value.SpanExcludingReverse(data.GetAutoCompleteBreakingCharacters());
    return {earlierValues + value.Left(value.GetLength() - word.GetLength()), word};
}

void KXEditSuggestion::UpdateCategories()
{
    KXSuggestion::UpdateCategories();
    m_aryCategories.Add(new KXEditSuggestionCategory(this));
}

// A text that the program puts into a field is not being typed.
bool KXEditSuggestion::GetShowForSearch(const KXString&)
{
    return m_pEdit->GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/true) && !m_pEdit->GetDropDownShowing();
}

KXEditSuggestionCategory::KXEditSuggestionCategory(KXEditSuggestion* owner)
    : KXSuggestionCategory(owner, {}), m_Edit(owner->GetEdit())
{}

KXEditSuggestionCategory::~KXEditSuggestionCategory()
{
    Stop();
}

bool KXEditSuggestionCategory::Start(const KXString& text)
{
    const KXString head = KXEditSuggestion::SplitText(m_Edit).head;
    if (std::exchange(m_strHead, head) != head)
        ForgetResults();
    return KXSuggestionCategory::Start(text);
}

// The last answer would otherwise be refined, and listed, when the choices may long have changed.
bool KXEditSuggestionCategory::ClearCache()
{
    ForgetResults();
    return true;
}

bool KXEditSuggestionCategory::ProcessInternalMainThread()
{
    m_aryChoices.RemoveAll();
    m_Edit.GetAutoCompleteTokenChoices(m_aryChoices);
    return true;
}

bool KXEditSuggestionCategory::ProcessInternal()
{
    KXSuggestionResultArray& results = *m_pProcessingResults;
    KXStringCRCUniqueList</*CASE_SENSITIVE=*/false> taken;
    for (int index = 0; index < m_aryChoices.GetCount() && !results.m_bIncomplete; ++index)
    {
        if (GetCancel())
            return false;
        const KXString& choice = m_aryChoices[index];
        const float quality = m_strSearch.IsEmpty() ? 1 : GetMatchQuality(choice, /*atWordStarts=*/false);
        if (quality > 0 && taken.AddString(choice))
            results.Add(new KXSuggestionResult(choice, quality, KXIntString(index)));
        results.m_bIncomplete = results.GetCount() == kMaxResults;
    }

    // The word is complete already.
    if (results.GetCount() == 1 && results[0]->m_strText.IsEqualNoCase(m_strSearch))
        results.RemoveAll();
    return true;
}

bool KXEditSuggestionCategory::ExecuteInternal(KXSuggestionResult* result)
{
    // This category goes with the control.
    const KXWndDeleteProbe probe(&m_Edit);
    m_Edit.SetWindowText(KXEditSuggestion::SplitText(m_Edit).head + result->m_strText);
    if (!probe.Survived())
        return true;
    m_Edit.End();
    m_Edit.StartEditing(nullptr, EDIT_SELECT_KEEP);
    if (!probe.Survived())
        return true;
    m_pOwner->Hide();
    m_Edit.FireEvent(EVENT_SUGGESTION_INSERTED);
    return true;
}
