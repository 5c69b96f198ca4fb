#pragma once

#include "core/containers/KXArray.h"
#include "core/text/KXString.h"
#include "ui/window/KXWndPtr.h"

class KXSuggestionCategory;
class KXSuggestionReportCtrl;
class KXSuggestionWnd;

// Offers, in a popup beside a field, what its categories find for the text that is being typed there. The field calls
// Show after every change and passes on its keys. Main thread only.
class KXSuggestion
{
public:
    KXSuggestion();
    virtual ~KXSuggestion();

    // True while a chosen result is being carried out. The changes that this makes do not open the popup.
    static bool& s_GetProcessingResult();

    // Shows what is known at once, and the rest as the searches end.
    bool Show(const KXString& text, KXWndPtr owner);
    // Also stops the searches and forgets their answers.
    bool Hide();
    void StopCategories(bool remove, bool clearCache, bool exitExclusive);

    // Called by the first Show, for a derived class to add its categories.
    virtual void UpdateCategories();
    virtual bool GetAutoSelectFirstMatch() { return false; }
    virtual KXRect GetOwnerRectangle() { return KXWindowRect(m_wndOwner); }
    virtual bool GetShowForSearch(const KXString&) { return true; }

    const KXOwnedPtrArray<KXSuggestionCategory>& GetCategories() const { return m_aryCategories; }
    KXSuggestionCategory* GetExclusiveCategory() const;

    // All of these do nothing, or answer false, without a popup.
    void FillAndPositionWindow();
    // Searches that end close together share one refill.
    void QueueRefill();
    // Hides it, and answers true, when the user has moved away.
    bool CheckForHide();
    bool GetShowing() const;
    bool GetHasFocus() const;
    bool GetHasSelection() const;
    bool GetWantsSpecialKey(int key) const;
    // These two may carry out a result, which may destroy this object and its field.
    bool ProcessKeystroke(int key);
    bool Accept(bool hideIfNone);

protected:
    KXOwnedPtrArray<KXSuggestionCategory> m_aryCategories;
    bool m_bCategoriesStale = true;

private:
    bool GetHasAnythingToShow(const KXString& text) const;
    void CreatePopup();
    KXSuggestionReportCtrl* GetList() const;
    void ProcessEscape();
    void MoveSelection(KXSuggestionReportCtrl& list, int key);

    KXOwnedWndPtr<KXSuggestionWnd> m_wndPopup;
    KXWndPtr m_wndOwner;
    KXString m_strSearch;
    // On the screen. The pointer may roam in the rectangle, and near where it was when the popup was placed.
    KXRect m_rcHide;
    KXPoint m_ptPlacementMouse;
    bool m_bHiding = false;
};
