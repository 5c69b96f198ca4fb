#include "encoders/options/CMp3EncoderOptionsWnd.h"

#include "core/services/Services.h"
#include "encoders/KXEncoderBase.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/edit/KXComboBox.h"
#include "ui/window/ControlEvents.h"
#include "ui/window/KXUIGlobals.h"

using namespace Mp3Settings;

namespace
{

constexpr int kPageWidth = 385;

} // namespace

CMp3EncoderOptionsWnd::CMp3EncoderOptionsWnd(KXEncoderBase* encoder) : KXEncoderOptionsWnd(encoder)
{
    Normalize(*encoder);
}

int CMp3EncoderOptionsWnd::GetFixedWidth() const
{
    return KXUIGlobals::GetScaled(kPageWidth);
}

void CMp3EncoderOptionsWnd::OnInitializeFixedSize(CLayoutHelper& layout)
{
    m_aryModeRadios.SetSeparatorLines(true);
    m_aryModeRadios.Add(TranslateString(L"VBR Encoding"), kModeVBR,
                        TranslateString(L"This uses L.A.M.E., the highest quality MP3 encoder.  VBR modes provide the "
                                        L"best trade-off between quality and space used."));
    m_aryModeRadios.Add(TranslateString(L"CBR / ABR Encoding"), kModeBitrate,
                        TranslateString(L"This uses L.A.M.E., the highest quality MP3 encoder."));
    m_aryModeRadios.Add(TranslateString(L"Custom Command Line Switches (advanced)"), kModeCustom);
    m_aryModeRadios.SelectByItemDataInt(m_pEncoder->GetSettingInt(kMode));
    m_aryModeRadios.AddCallbackForChange(this, &CMp3EncoderOptionsWnd::OnModeChanged);

    AddVBRControls(layout);
    AddBitrateControls(layout);
    AddCustomControls(layout);

    m_pComboVBRQuality->AddCallbackControlEvent(this, EVENT_TEXT_CHANGED, &CMp3EncoderOptionsWnd::OnControlChanged);
    m_pComboBitrate->AddCallbackControlEvent(this, EVENT_TEXT_CHANGED, &CMp3EncoderOptionsWnd::OnControlChanged);
    m_pCheckForceCBR->AddCallbackControlEvent(this, EVENT_CLICK, &CMp3EncoderOptionsWnd::OnControlChanged);
    UpdateUI();
}

void CMp3EncoderOptionsWnd::AddVBRControls(CLayoutHelper& layout)
{
    m_aryModeRadios.LayoutTopByItemDataInt(kModeVBR, layout);
    const CLayoutHelperRadioIndent indent(layout);

    m_pComboVBRQuality = _L(AddCombobox(/*listOnly=*/true), TranslateString(L"Target Quality:"), LABEL_LEFT_OWN_WIDTH);
    LayoutControlTop(m_pComboVBRQuality, layout);
    const CLameVBRQualityArray presets;
    for (const CLameVBRQuality* preset : presets)
        m_pComboVBRQuality->AddChoice(preset->m_strName, KXString());
    m_pComboVBRQuality->SetTextByIndex(presets.FindSwitchesOrDefault(m_pEncoder->GetSetting(kCommandLine)));
}

void CMp3EncoderOptionsWnd::AddBitrateControls(CLayoutHelper& layout)
{
    m_aryModeRadios.LayoutTopByItemDataInt(kModeBitrate, layout);
    const CLayoutHelperRadioIndent indent(layout);

    m_pComboBitrate = _L(AddCombobox(/*listOnly=*/true), TranslateString(L"Target Bitrate:"), LABEL_LEFT_OWN_WIDTH);
    LayoutControlTop(m_pComboBitrate, layout);
    KXNumberArray<int> bitrates;
    bitrates.InitFromList(TranslateString(L"32;64;96;128;160;192;256;320"), L";");
    for (const int bitrate : bitrates)
        m_pComboBitrate->AddChoice(KXFormatString(L"%d kbps", bitrate), bitrate);
    const int stored = m_pEncoder->GetSettingInt(kBitrate);
    m_pComboBitrate->SetTextByItemDataInt(bitrates.Find(stored) >= 0 ? stored : kDefaultBitrate);

    m_pCheckForceCBR = AddSettingCheckbox(L"Restrict encoder to constant bitrate (CBR Encoding)", kForceCBR);
    LayoutControlTop(m_pCheckForceCBR, layout);
}

void CMp3EncoderOptionsWnd::AddCustomControls(CLayoutHelper& layout)
{
    m_aryModeRadios.LayoutTopByItemDataInt(kModeCustom, layout);
    const CLayoutHelperRadioIndent indent(layout);

    m_pEditCommandLine = _L(AddEdit({}), TranslateString(L"Command Line:"), LABEL_LEFT_OWN_WIDTH);
    LayoutControlTop(m_pEditCommandLine, layout);
    m_pEditCommandLine->SetWindowText(m_pEncoder->GetSetting(kCommandLine));
}

void CMp3EncoderOptionsWnd::UpdateUI()
{
    const int mode = m_aryModeRadios.GetSelectedItemDataInt();
    m_aryModeRadios.DisableExplanationsOfUnselectedChoices();
    EnableControl(m_pComboVBRQuality, mode == kModeVBR);
    EnableControl(m_pComboBitrate, mode == kModeBitrate);
    EnableControl(m_pCheckForceCBR, mode == kModeBitrate);
    EnableControl(m_pEditCommandLine, mode == kModeCustom);

    if (mode == kModeVBR)
        m_pEditCommandLine->SetWindowText(GetVBRQuality().m_strSwitches);
    else if (mode == kModeBitrate)
        m_pEditCommandLine->SetWindowText(KXFormatString(L"lame.exe --preset %s%d",
                                                         m_pCheckForceCBR->GetCheck() ? "cbr " : "",
                                                         m_pComboBitrate->GetWindowText().GetInt()));
}

CLameVBRQuality CMp3EncoderOptionsWnd::GetVBRQuality() const
{
    const CLameVBRQualityArray presets;
    const int shown = m_pComboVBRQuality ? m_pComboVBRQuality->GetIndex() : -1;
    return *presets[presets.GetIsValidIndex(shown)
                        ? shown
                        : presets.FindSwitchesOrDefault(m_pEncoder->GetSetting(kCommandLine))];
}

int CMp3EncoderOptionsWnd::GetBitrate() const
{
    return m_pEncoder->GetSettingInt(kMode) == kModeVBR ? GetVBRQuality().m_nBitrate : GetEstimatedBitrate(*m_pEncoder);
}

void CMp3EncoderOptionsWnd::OnOK()
{
    StoreInt(kMode, m_aryModeRadios.GetSelectedItemDataInt());
    // The choice's text, unless what is stored already reads as that choice: OK keeps what the user left.
    if (const KXString choice = m_pComboBitrate->GetWindowText(); !GetIsStoredAs(kBitrate, choice.GetInt()))
        m_pEncoder->SetSetting(kBitrate, choice);
    StoreCheck(*m_pCheckForceCBR, kForceCBR);
    StoreInt(kVBRQualityMode, m_pComboVBRQuality->GetIndex());
    m_pEncoder->SetSetting(kCommandLine, m_pEditCommandLine->GetWindowText());
    KXEncoderOptionsWnd::OnOK();
}
