#pragma once

#include "encoders/options/KXEncoderOptionsWnd.h"

// The compression level of the Monkey's Audio encoder.
class CApeEncoderOptionsWnd : public KXEncoderOptionsWnd
{
public:
    KX_WINDOW_CLASS(CApeEncoderOptionsWnd, KXEncoderOptionsWnd)

    using KXEncoderOptionsWnd::KXEncoderOptionsWnd;

    void OnOK() override;
    void OnInitializeFixedSize(CLayoutHelper& layout) override;

private:
    KXTypedWndPtr<KXComboBox> m_pComboCompression;
};
