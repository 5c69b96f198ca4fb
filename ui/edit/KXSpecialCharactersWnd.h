#pragma once

#include "ui/controls/dialog/KXFixedSizeOkCancelPopupWnd.h"

// Asks for a text to insert into an edit control.
class KXSpecialCharactersWnd : public KXFixedSizeOkCancelPopupWnd
{
public:
    KX_WINDOW_CLASS(KXSpecialCharactersWnd, KXFixedSizeOkCancelPopupWnd)

    KXSpecialCharactersWnd();

    // Empty unless the user confirmed.
    const KXString& GetEnteredText() const { return m_strEntered; }

    KXString GetWindowName() const override;
    int GetFixedWidth() const override;
    void OnInitializeFixedSize(CLayoutHelper& layout) override;
    void OnOK() override;

private:
    KXTypedWndPtr<KXEditCtrl> m_wndText;
    KXString m_strEntered;
};
