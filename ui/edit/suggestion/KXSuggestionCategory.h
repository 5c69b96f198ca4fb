#pragma once

#include "core/containers/KXMap.h"
#include "core/containers/KXStringArray.h"
#include "core/threads/KXThread.h"
#include "ui/edit/suggestion/KXSuggestionResult.h"

class IStringHelper;
class KXSuggestion;

// One source of suggestions, which searches on a thread of its own and remembers its answers while the popup is open.
// Only ProcessInternal runs on that thread. A derived class calls Stop in its destructor.
class KXSuggestionCategory : public KXThread
{
public:
    KXSuggestionCategory(KXSuggestion* owner, const KXString& name);
    ~KXSuggestionCategory() override;

    // Cancels the search that is running, and answers at once where it can.
    using KXThread::Start;
    virtual bool Start(const KXString& text);
    bool Stop(int milliseconds = kStoredTimeout) override;
    // May destroy this category. The result has to outlive the popup.
    virtual bool Execute(KXSuggestionResult* result);
    virtual bool ClearCache();
    void CacheResults();

    // While `loading`, these are still the results of the search before.
    KXSuggestionResultArrayPtr GetResults(bool& loading);
    // 0 when the text does not hold every search word.
    float GetMatchQuality(const wchar_t* text, bool atWordStarts) const;

    // While one category is exclusive, no other is searched or listed.
    virtual bool GetExclusiveMode() { return false; }
    virtual bool ExitExclusive() { return true; }

    virtual KXString GetName() { return m_strName; }
    // The text of its header row; empty for none.
    virtual KXString GetDisplay(bool loading, int count, bool& italic);
    virtual KXString GetLoadingHeaderText() { return {}; }
    virtual bool GetShowWhenNoResults() { return false; }
    virtual bool GetShowWhenSearchEmpty() { return false; }
    virtual bool GetHideOnExecute() { return true; }
    virtual bool GetAllowCacheResults() { return true; }
    virtual bool GetAllowRefineResults() { return true; }
    // Lists the best three only, and all of them under a row of their own.
    virtual bool GetNestOverflowResults() { return true; }

protected:
    // Fills m_pProcessingResults, and returns promptly once GetCancel is true. False for no usable answer.
    virtual bool ProcessInternal() = 0;
    // Runs just before each search, and copies what that needs of the main thread's data.
    virtual bool ProcessInternalMainThread() { return true; }
    virtual bool ExecuteInternal(KXSuggestionResult* result) = 0;

    bool Thread() override;
    int ProcessMainThreadMessage(int message, int64_t value) override;

    // For when the earlier answers no longer hold. Stops the search.
    void ForgetResults();

    KXSuggestion* m_pOwner;
    KXString m_strSearch;
    KXStringArray m_arySearchWords;
    KXSuggestionResultArrayPtr m_pProcessingResults{new KXSuggestionResultArray};
    // Every match of the search text is among the results of the search before.
    bool m_bCanRefine = false;

private:
    void SetSearch(const KXString& text);
    bool AnswerWithoutSearching();
    int Find(const wchar_t* text, const KXString& word, int flags) const;

    KXString m_strName;
    // Lower case; 0 unless it is the whole search text.
    wchar_t m_cSingleCharacter = 0;
    IStringHelper* m_pStringHelper = nullptr;
    int m_nFindFlags = 0;

    // Guards the three members below against the worker.
    KXLock m_ResultsLock;
    KXSuggestionResultArrayPtr m_pResults{new KXSuggestionResultArray};
    bool m_bHaveResults = false;
    KXStringMap<KXString, /*CASE_SENSITIVE=*/true, KXSuggestionResultArrayPtr> m_mapCache;
};
