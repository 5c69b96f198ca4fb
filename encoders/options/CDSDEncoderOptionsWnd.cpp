#include "encoders/options/CDSDEncoderOptionsWnd.h"

#include "core/services/Services.h"
#include "encoders/CDSDEncoderPlugin.h"
#include "ui/controls/KXStatic.h"
#include "ui/edit/KXComboBox.h"

void CDSDEncoderOptionsWnd::OnInitializeFixedSize(CLayoutHelper& layout)
{
    static constexpr Choice kRates[] = {
        {L"DSD (64fs / 2.8 MHz)", kDSD64Rate},
        {L"Double DSD (128fs / 5.6 MHz)", kDSD128Rate},
        {L"Quad DSD (256fs / 11.2 MHz)", kDSD256Rate},
    };

    // The joined paragraphs are a format, as the Monkey's Audio description is, so translations write "%%" alike.
    const KXFormatString description(
        TranslateString(L"Direct Stream Digital (DSD) is a high-quality method for representing sound.\r\n\r\n") +
        TranslateString(
            L"DSD uses a one bit delta-sigma encoded signal, stored at a sample rate of 2.8 or 5.6 MHz.\r\n\r\n") +
        TranslateString(L"Encoding is done to a DSF file, which offers full tagging support."));
    LayoutControlTop(AddStatic(description), layout);
    layout.CropTop(GetBorderWidth());

    const KXControlsWndLabelWithDividerSection section(*this, layout, TranslateString(L"Sample Rate"));
    m_pComboSampleRate = AddSettingCombobox(kRates, CDSDEncoderPlugin::kSettingSampleRate);
    LayoutControlTop(m_pComboSampleRate, layout);
}

void CDSDEncoderOptionsWnd::OnOK()
{
    StoreChoice(*m_pComboSampleRate, CDSDEncoderPlugin::kSettingSampleRate);
    KXEncoderOptionsWnd::OnOK();
}
