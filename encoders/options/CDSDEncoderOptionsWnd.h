#pragma once

#include "encoders/options/KXEncoderOptionsWnd.h"

// The sample rate of the DSD encoder.
class CDSDEncoderOptionsWnd : public KXEncoderOptionsWnd
{
public:
    KX_WINDOW_CLASS(CDSDEncoderOptionsWnd, KXEncoderOptionsWnd)

    using KXEncoderOptionsWnd::KXEncoderOptionsWnd;

    void OnOK() override;
    void OnInitializeFixedSize(CLayoutHelper& layout) override;

private:
    KXTypedWndPtr<KXComboBox> m_pComboSampleRate;
};
