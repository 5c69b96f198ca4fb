#include "ui/edit/suggestion/KXSuggestionCategory.h"

#include "core/services/IKXMessageBoxHelper.h"
#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "core/text/KXStringGlobals.h"
#include "ui/edit/suggestion/KXSuggestion.h"

#include <algorithm>

namespace
{
constexpr int kMessageSearchEnded = 1;
constexpr int kWaitMessageDelayMs = 50;
// A single character matches only at the start, so its answer says nothing about longer texts.
constexpr int kMinimumRefinableLength = 2;

class ProcessingResultScope
{
public:
    ProcessingResultScope() : m_bWasProcessing(std::exchange(KXSuggestion::s_GetProcessingResult(), true)) {}
    ~ProcessingResultScope() { KXSuggestion::s_GetProcessingResult() = m_bWasProcessing; }

private:
    bool m_bWasProcessing;
};
} // namespace

KXSuggestionCategory::KXSuggestionCategory(KXSuggestion* owner, const KXString& name) : m_pOwner(owner), m_strName(name)
{}

KXSuggestionCategory::~KXSuggestionCategory()
{
    KXSuggestionCategory::Stop();
}

bool KXSuggestionCategory::Start(const KXString& text)
{
    Stop();
    m_bCanRefine = m_bHaveResults && GetAllowRefineResults() && m_strSearch.GetLength() >= kMinimumRefinableLength &&
                   text.BeginsWith(m_strSearch) && !m_pResults->m_bIncomplete;
    SetSearch(text);
    m_bHaveResults = AnswerWithoutSearching();
    if (m_bHaveResults)
        return true;

    ProcessInternalMainThread();
    // The worker cannot make the service that carries its message.
    GetMainThreadMessageManager(/*create=*/true);
    KXThread::Start(THREAD_PRIORITY_BELOW_NORMAL, /*restart=*/true);
    return true;
}

void KXSuggestionCategory::SetSearch(const KXString& text)
{
    m_strSearch = text;
    m_arySearchWords.InitFromList(text, L" ");
    const bool isSingle = m_arySearchWords.GetCount() == 1 && m_arySearchWords[0].GetLength() == 1;
    m_cSingleCharacter = isSingle ? KXStringGlobals::ToLower(m_arySearchWords[0][0]) : L'\0';

    m_pStringHelper = GetStringHelper();
    m_nFindFlags = IStringHelper::FIND_NO_ACCENTS;
    if (m_pStringHelper)
        m_nFindFlags |= m_pStringHelper->GetFindFlags(IStringHelper::FIND_PURPOSE_USER_SEARCH);
}

bool KXSuggestionCategory::AnswerWithoutSearching()
{
    if (m_strSearch.IsEmpty() && !GetShowWhenSearchEmpty())
    {
        m_pResults = new KXSuggestionResultArray;
        return true;
    }
    if (const KXSuggestionResultArrayPtr* cached = GetAllowCacheResults() ? m_mapCache.Find(m_strSearch) : nullptr)
    {
        m_pResults = *cached;
        return true;
    }
    if (m_bCanRefine && m_pResults->IsEmpty())
    {
        CacheResults();
        return true;
    }
    return false;
}

bool KXSuggestionCategory::Stop(int milliseconds)
{
    const bool result = KXThread::Stop(milliseconds);
    m_pProcessingResults->RemoveAll();
    m_pProcessingResults->m_bIncomplete = false;
    return result;
}

bool KXSuggestionCategory::Thread()
{
    const bool succeeded = ProcessInternal();
    if (succeeded && !GetCancel())
    {
        const KXSingleLock lock(&m_ResultsLock);
        m_pResults = std::exchange(m_pProcessingResults, new KXSuggestionResultArray);
        CacheResults();
        m_bHaveResults = true;
    }
    PostToMainThread(kMessageSearchEnded, succeeded);
    return true;
}

int KXSuggestionCategory::ProcessMainThreadMessage(int message, int64_t)
{
    if (message == kMessageSearchEnded && m_pOwner)
        m_pOwner->QueueRefill();
    return true;
}

KXSuggestionResultArrayPtr KXSuggestionCategory::GetResults(bool& loading)
{
    const KXSingleLock lock(&m_ResultsLock);
    loading = !m_bHaveResults;
    return m_pResults;
}

void KXSuggestionCategory::CacheResults()
{
    const KXSingleLock lock(&m_ResultsLock);
    m_mapCache.SetAt(m_strSearch, m_pResults);
}

bool KXSuggestionCategory::ClearCache()
{
    const KXSingleLock lock(&m_ResultsLock);
    m_mapCache.RemoveAll();
    return true;
}

void KXSuggestionCategory::ForgetResults()
{
    Stop();
    m_mapCache.RemoveAll();
    m_pResults = new KXSuggestionResultArray;
    m_bHaveResults = false;
}

bool KXSuggestionCategory::Execute(KXSuggestionResult* result)
{
    const ProcessingResultScope processing;
    if (GetHideOnExecute() && m_pOwner)
        m_pOwner->Hide();

    IKXMessageBoxHelper* boxes = GetKXMessageBoxHelper();
    const std::unique_ptr<IKXWaitMessage> wait(
        boxes ? boxes->ShowWaitMessage(TranslateString(L"Loading..."), kWaitMessageDelayMs) : nullptr);
    return ExecuteInternal(result);
}

KXString KXSuggestionCategory::GetDisplay(bool loading, int count, bool& italic)
{
    italic = false;
    if (loading)
        return GetName() + GetLoadingHeaderText();
    return count == 0 ? GetName() + L" (no results)" : GetName();
}

int KXSuggestionCategory::Find(const wchar_t* text, const KXString& word, int flags) const
{
    return m_pStringHelper ? m_pStringHelper->Find(text, word, flags)
                           : KXString(text).Lower().Find(KXString(word).Lower());
}

float KXSuggestionCategory::GetMatchQuality(const wchar_t* text, bool atWordStarts) const
{
    if (!text || !*text)
        return 0;
    if (m_cSingleCharacter)
        return KXStringGlobals::ToLower(*text) == m_cSingleCharacter ? 1 : 0;
    if (m_strSearch.IsEmpty())
        return 1;

    const int flags = m_nFindFlags | (atWordStarts ? IStringHelper::FIND_AT_WORD_START : 0);
    const int length = KXString::GetLength(text);
    int earliest = length;
    for (const KXString& word : m_arySearchWords)
    {
        const int position = Find(text, word, flags);
        if (position < 0)
            return 0;
        earliest = std::min(earliest, position);
    }

    const auto shareOfText = [length](int count) { return static_cast<float>(count) / static_cast<float>(length); };
    float quality = shareOfText(m_strSearch.GetLength()) * (1 - shareOfText(earliest));
    for (const KXString& word : m_arySearchWords)
    {
        if (Find(text, word, flags | IStringHelper::FIND_WHOLE_WORD) >= 0)
            quality *= 2;
    }
    return quality;
}
