#pragma once

#include "core/containers/CReferenceCountedObject.h"
#include "core/containers/KXArray.h"
#include "core/containers/KXQSort.h"
#include "core/text/KXString.h"

class KXSuggestionResult
{
public:
    KXSuggestionResult() = default;
    KXSuggestionResult(const KXString& text, float score, const KXString& key = {})
        : m_strText(text), m_fScore(score), m_strKey(key)
    {}
    virtual ~KXSuggestionResult() = default;

    // The caller owns the copy.
    virtual KXSuggestionResult* CreateCopy() const { return new KXSuggestionResult(m_strText, m_fScore, m_strKey); }

    KXString m_strText;
    // Higher is better.
    float m_fScore = 1;
    // Whatever lets the category recognise the result.
    KXString m_strKey;
};

// The answer to one search. It does not change once it is complete, so the cache and the popup share it.
class KXSuggestionResultArray : public KXOwnedPtrArray<KXSuggestionResult>,
                                public CReferenceCountedObject,
                                private IKXQSortCompare<KXSuggestionResult*>
{
public:
    static constexpr int kNoResult = -1;
    static constexpr int kBestCount = 3;

    // The indexes to show first: the pinned ones, then by score, with nearly equal scores in the order of their texts.
    void GetBestResults(int (&best)[kBestCount]) const;

    // The search stopped before it had every match.
    bool m_bIncomplete = false;
    int m_nFirstPinned = kNoResult;
    int m_nSecondPinned = kNoResult;

private:
    int KXQSort_Compare(KXSuggestionResult** a, KXSuggestionResult** b) override;
    bool GetShouldSwap(int first, int second) const;
};

using KXSuggestionResultArrayPtr = CReferenceCountedObjectSmartPtr<KXSuggestionResultArray>;
