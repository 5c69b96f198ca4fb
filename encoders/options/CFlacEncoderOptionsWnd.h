/*
 * Declares the options dialog of one encoder, on top of a base page that holds the encoder pointer
 * and remembers what each control first showed.
 */
#pragma once

#include "encoders/options/KXEncoderOptionsWnd.h"

// The compression level and the four switches of the FLAC encoder.
class CFlacEncoderOptionsWnd : public KXEncoderOptionsWnd
{
public:
    KX_WINDOW_CLASS(CFlacEncoderOptionsWnd, KXEncoderOptionsWnd)

    using KXEncoderOptionsWnd::KXEncoderOptionsWnd;

    // The base's OnOK stores the encoder's settings and closes the window, so the user's choices
    // must be in those settings before it runs.
    void OnOK() override;
    void OnInitializeFixedSize(CLayoutHelper& layout) override;
    int GetFixedWidth() const override;

private:
    void AddCompressionSection(CLayoutHelper& layout);
    void AddEncodingSection(CLayoutHelper& layout);

    KXTypedWndPtr<KXComboBox> m_pComboQuality;
    KXTypedWndPtr<KXCheckbox> m_pCheckVerify;
    KXTypedWndPtr<KXCheckbox> m_pCheckAddPB;
    KXTypedWndPtr<KXCheckbox> m_pCheckAddST;
    KXTypedWndPtr<KXCheckbox> m_pCheckOgg;
};
