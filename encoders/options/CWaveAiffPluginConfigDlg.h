#pragma once

#include "ui/controls/dialog/KXFixedSizeOkCancelPopupWnd.h"

// Whether tags are written into WAVE and AIFF files. That is a setting of the host, not of the encoder.
class CWaveAiffPluginConfigDlg : public KXFixedSizeOkCancelPopupWnd
{
public:
    KX_WINDOW_CLASS(CWaveAiffPluginConfigDlg, KXFixedSizeOkCancelPopupWnd)

    KXString GetWindowName() const override;
    void OnOK() override;
    void OnInitializeFixedSize(CLayoutHelper& layout) override;
    int GetFixedWidth() const override;

private:
    KXTypedWndPtr<KXCheckbox> m_pCheckWriteTags;
    int m_nShownCheck = 0;
};
