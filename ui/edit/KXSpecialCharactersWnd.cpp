/*
 * Shows one labelled edit field in an Ok and Cancel popup, and keeps its text for GetEnteredText()
 * once the user confirms.
 */
#include "ui/edit/KXSpecialCharactersWnd.h"

#include "core/services/Services.h"
#include "ui/edit/KXEditCtrl.h"
#include "ui/window/KXUIGlobals.h"

namespace
{
constexpr int kFieldWidth = 200;
} // namespace

KXSpecialCharactersWnd::KXSpecialCharactersWnd()
{
    m_mapButtonTexts.SetAt(BUTTON_OK, L"Ok");
    m_mapButtonTexts.SetAt(BUTTON_CANCEL, L"Cancel");
}

KXString KXSpecialCharactersWnd::GetWindowName() const
{
    return TranslateString(L"Enter Special Characters");
}

int KXSpecialCharactersWnd::GetFixedWidth() const
{
    return KXUIGlobals::GetScaled(kFieldWidth);
}

void KXSpecialCharactersWnd::OnInitializeFixedSize(CLayoutHelper& layout)
{
    m_wndText = _L(AddEdit({}), GetWindowName(), LABEL_ABOVE | LABEL_BOLD);
    // A cancel inside the field closes the popup as its Cancel button would, through OnCancel().
    m_wndText->AddCallbackControlEvent(this, EVENT_EDIT_CANCEL, &KXSpecialCharactersWnd::OnCancel);
    LayoutControlTop(m_wndText, layout);
    m_wndText->SetFocus();
}

void KXSpecialCharactersWnd::OnOK()
{
    // Copied before the base class handles the confirmation, so the result no longer depends on
    // the edit control.
    m_strEntered = m_wndText->GetWindowText();
    KXFixedSizeOkCancelPopupWnd::OnOK();
}
