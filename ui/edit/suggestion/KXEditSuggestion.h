#pragma once

#include "ui/edit/suggestion/KXSuggestion.h"
#include "ui/edit/suggestion/KXSuggestionCategory.h"

class KXEditCtrl;
class KXEditCtrlData;

// Suggests an edit control's auto-complete choices for the last word of its last value. Values are separated by ";".
class KXEditSuggestion : public KXSuggestion
{
public:
    struct SplitResult
    {
        // What stays when a suggestion takes the place of the word. A blank after the last ";" is not part of it.
        KXString head;
        KXString word;
    };

    explicit KXEditSuggestion(KXEditCtrl* edit) : m_pEdit(edit) {}

    static SplitResult SplitText(KXEditCtrlData& data);
    KXEditCtrl& GetEdit() const { return *m_pEdit; }

    void UpdateCategories() override;
    bool GetShowForSearch(const KXString& text) override;

private:
    KXEditCtrl* m_pEdit;
};

class KXEditSuggestionCategory : public KXSuggestionCategory
{
public:
    static constexpr int kMaxResults = 100;

    explicit KXEditSuggestionCategory(KXEditSuggestion* owner);
    ~KXEditSuggestionCategory() override;

    using KXSuggestionCategory::Start;
    bool Start(const KXString& text) override;
    bool ClearCache() override;

protected:
    bool ProcessInternalMainThread() override;
    bool ProcessInternal() override;
    bool ExecuteInternal(KXSuggestionResult* result) override;

private:
    KXEditCtrl& m_Edit;
    // The worker's own copy: the control may change its choices at any time.
    KXStringArray m_aryChoices;
    // The text before the word, on which the choices may depend.
    KXString m_strHead;
};
