#include "encoders/options/CFlacEncoderOptionsWnd.h"

#include "core/services/Services.h"
#include "encoders/CFlacEncoder.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/controls/KXStatic.h"
#include "ui/edit/KXComboBox.h"
#include "ui/window/KXUIGlobals.h"

namespace
{

constexpr int kPageWidth = 385;
constexpr int kHighestLevel = 8;

} // namespace

int CFlacEncoderOptionsWnd::GetFixedWidth() const
{
    return KXUIGlobals::GetScaled(kPageWidth);
}

void CFlacEncoderOptionsWnd::OnInitializeFixedSize(CLayoutHelper& layout)
{
    AddCompressionSection(layout);
    AddEncodingSection(layout);
}

void CFlacEncoderOptionsWnd::AddCompressionSection(CLayoutHelper& layout)
{
    const KXControlsWndLabelWithDividerSection section(*this, layout, TranslateString(L"Compression Level"));
    LayoutControlTop(AddStatic(TranslateString(L"All compression levels offer lossless, bit-perfect encoding.  Higher "
                                               L"numbers make smaller files, but take longer to encode and decode.")),
                     layout);

    m_pComboQuality = AddCombobox(/*listOnly=*/true);
    for (int level = 0; level <= kHighestLevel; ++level)
    {
        KXString text = KXIntString(level);
        if (level == CFlacEncoder::kDefaultQuality)
            text += TranslateString(L" (recommended)");
        m_pComboQuality->AddChoice(text, level);
    }
    // The level the encoder takes: the leading number, 0 without one, and the highest level above it or below 0.
    const int stored = m_pEncoder->GetSettingInt(CFlacEncoder::kSettingQuality);
    m_pComboQuality->SetTextByIndex(stored < 0 || stored > kHighestLevel ? kHighestLevel : stored);
    RememberShown(CFlacEncoder::kSettingQuality, GetShownValue(*m_pComboQuality));
    LayoutControlTop(m_pComboQuality, layout);
}

void CFlacEncoderOptionsWnd::AddEncodingSection(CLayoutHelper& layout)
{
    const KXControlsWndLabelWithDividerSection section(*this, layout, TranslateString(L"Encoding Options"));
    m_pCheckVerify = AddSettingCheckbox(L"Verify encoding", CFlacEncoder::kSettingVerify);
    m_pCheckAddPB = AddSettingCheckbox(L"Add 4k padding block", CFlacEncoder::kSettingAddPadding);
    m_pCheckAddST = AddSettingCheckbox(L"Add seek table (if possible)", CFlacEncoder::kSettingAddSeekTable);
    m_pCheckOgg = AddSettingCheckbox(L"Use Ogg as transport layer (*.ogg)", CFlacEncoder::kSettingOgg);
    for (const auto& checkbox : {m_pCheckVerify, m_pCheckAddPB, m_pCheckAddST, m_pCheckOgg})
        LayoutControlTop(checkbox, layout);
}

void CFlacEncoderOptionsWnd::OnOK()
{
    StoreChoice(*m_pComboQuality, CFlacEncoder::kSettingQuality);
    StoreCheck(*m_pCheckVerify, CFlacEncoder::kSettingVerify);
    StoreCheck(*m_pCheckAddPB, CFlacEncoder::kSettingAddPadding);
    StoreCheck(*m_pCheckAddST, CFlacEncoder::kSettingAddSeekTable);
    StoreCheck(*m_pCheckOgg, CFlacEncoder::kSettingOgg);
    KXEncoderOptionsWnd::OnOK();
}
