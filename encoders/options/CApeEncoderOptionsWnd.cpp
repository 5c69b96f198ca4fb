#include "encoders/options/CApeEncoderOptionsWnd.h"

#include "core/services/Services.h"
#include "encoders/CApeEncoder.h"
#include "ui/controls/KXStatic.h"
#include "ui/edit/KXComboBox.h"

void CApeEncoderOptionsWnd::OnInitializeFixedSize(CLayoutHelper& layout)
{
    static constexpr const wchar_t* kVersion = L"5.71";
    static constexpr Choice kLevels[] = {
        {L"Fast", APE::kLevelFast},
        {L"Normal (recommended)", APE::kLevelNormal},
        {L"High", APE::kLevelHigh},
        {L"Extra High (not recommended for most uses)", APE::kLevelExtraHigh},
    };

    const KXFormatString description(TranslateString(L"Monkey's Audio %s is a fast, free, lossless encoder."),
                                     kVersion);
    LayoutControlTop(AddStatic(description), layout);
    layout.CropTop(GetBorderWidth());

    const KXControlsWndLabelWithDividerSection section(*this, layout, TranslateString(L"Compression Level"));
    const KXString note =
        TranslateString(L"All compression levels offer lossless, bit-perfect encoding.  Higher compression "
                        L"levels make smaller files, but take longer to encode and decode.");
    LayoutControlTop(AddStaticSmall(note), layout);
    m_pComboCompression = AddSettingCombobox(kLevels, CApeEncoder::kSettingCompression);
    LayoutControlTop(m_pComboCompression, layout);
}

void CApeEncoderOptionsWnd::OnOK()
{
    StoreChoice(*m_pComboCompression, CApeEncoder::kSettingCompression);
    KXEncoderOptionsWnd::OnOK();
}
