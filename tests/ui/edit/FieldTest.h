#pragma once

#include "tests/support/TestWindows.h"
#include "ui/edit/KXComboBox.h"
#include "ui/report/KXListReportCtrl.h"
#include "ui/window/KXUIGlobals.h"

#include <gmock/gmock.h>

namespace test
{

using Texts = std::vector<std::string>;

// A page on which fields are put one below the other.
class FieldTest : public PageTest
{
protected:
    explicit FieldTest(DisplayOptions options = {}) : PageTest(options) {}

    template <class T>
    KXTypedWndPtr<T> Add(const KXTypedWndPtr<T>& field)
    {
        const int height = field->GetIdealSize(nullptr).cy;
        Place(field, {KXPoint(10, m_nTop), KXSize(300, height)});
        m_nTop += height + 10;
        return field;
    }

    KXTypedWndPtr<KXComboBox> AddCombo(bool listOnly, const KXString& text, const KXStringArray& choices)
    {
        const KXTypedWndPtr<KXComboBox> combo = m_pPage->AddCombobox(listOnly);
        combo->SetText(text, &choices, nullptr);
        return Add(combo);
    }

private:
    int m_nTop = 10;
};

// The control of that class, and that rank among those, in a window of any module.
template <class T>
T* FindControl(const KXWndPtr& window, const char* className, int rank = 0)
{
    const auto* composite = static_cast<KXCompositeWnd*>(window.Get());
    for (int index = 0; composite && index < composite->GetControlCount(); ++index)
    {
        const KXWndPtr control = composite->GetControlByIndex(index);
        if (control && control->GetObjectDerivedFrom(className) && rank-- == 0)
            return static_cast<T*>(control.Get());
    }
    return nullptr;
}

// The newest visible window of the class, or none.
inline KXWndPtr FindNewest(const char* className)
{
    const std::vector<KXWndPtr> windows = FindWindows(className);
    return windows.empty() ? KXWndPtr() : windows.back();
}

inline KXReportCtrl* FindListIn(const char* windowClass)
{
    return FindControl<KXReportCtrl>(FindNewest(windowClass), "KXReportCtrl");
}

// The rows that are not collapsed away. A selected one is marked with "*", a checked one with "+".
inline Texts GetRows(KXReportCtrl* list)
{
    Texts rows;
    for (KXReportCtrlItem* row = nullptr; list && (row = list->GetNextItem(row, /*includeCollapsed=*/false));)
    {
        rows.push_back(std::string(row->GetFlag(ITEM_SELECTED) ? "*" : "") + (row->GetCheckState() ? "+" : "") +
                       list->GetItemText(row, 0).ToUTF8());
    }
    return rows;
}

inline Spot RowSpot(KXReportCtrl* list, const KXString& text)
{
    KXReportCtrlItem* row =
        list ? list->FindItemName(text, nullptr, /*caseSensitive=*/true, /*recursive=*/true) : nullptr;
    if (!row)
        throw std::runtime_error("there is no row " + text.ToUTF8());
    const KXRect rect = list->GetItemRect(row);
    return {list, {rect.left + KXUIGlobals::GetScaled(36), rect.CenterPoint().y}};
}

// Just inside the left edge of a shown character.
inline Spot CharacterSpot(const KXTypedWndPtr<KXEditCtrl>& edit, int index)
{
    const KXEditCtrlTextDrawPiece* piece = edit->m_Drawer.GetDrawPiece(index);
    const KXRect line = edit->m_Drawer.GetLineRectangle(piece->m_nLine, /*scrolled=*/true);
    return {edit, {piece->m_nX + 1 - edit->m_nScrollX, line.CenterPoint().y}};
}

inline KXString GetSelectedText(KXEditCtrl* edit)
{
    return edit->m_Selection.GetIsRangeSelected() ? edit->GetText(/*selectedOnly=*/true) : KXString();
}

inline bool HasFocus(const KXWndPtr& window)
{
    return window->GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/true);
}

} // namespace test
