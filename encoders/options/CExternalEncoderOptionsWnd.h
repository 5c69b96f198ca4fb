#pragma once

#include "encoders/options/KXEncoderOptionsWnd.h"

// The user's own encoder program. A well-known one gets its parameters filled in, and OK insists on what a run needs.
class CExternalEncoderOptionsWnd : public KXEncoderOptionsWnd
{
public:
    KX_WINDOW_CLASS(CExternalEncoderOptionsWnd, KXEncoderOptionsWnd)

    using KXEncoderOptionsWnd::KXEncoderOptionsWnd;

    void OnOK() override;
    void OnInitializeFixedSize(CLayoutHelper& layout) override;
    int GetFixedWidth() const override;
    virtual void OnFilenameChanged();

private:
    KXString GetProgramPath() const;

    KXTypedWndPtr<KXFilenameWnd> m_pFilenameProgram;
    KXTypedWndPtr<KXEditCtrl> m_pEditParameters;
    KXTypedWndPtr<KXComboBox> m_pComboExtension;
    KXTypedWndPtr<KXCheckbox> m_pCheckLongFilenames;
    KXTypedWndPtr<KXCheckbox> m_pCheckSourceAsIs;
    KXTypedWndPtr<KXCheckbox> m_pCheckHideWindow;
    KXTypedWndPtr<KXEditCtrl> m_pEditBitrate;
};
