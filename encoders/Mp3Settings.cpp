/*
 * Recognises LAME's VBR presets by their switch text, and uses that to bring stored settings into
 * a consistent mode and to estimate the bitrate. Normalize should run before GetEstimatedBitrate,
 * which does not correct the mode itself.
 */
#include "encoders/Mp3Settings.h"

#include "core/services/Services.h"
#include "encoders/KXEncoderBase.h"

CLameVBRQualityArray::CLameVBRQualityArray()
{
    const auto add = [this](const wchar_t* name, const wchar_t* switches, int bitrate) {
        Add(std::make_unique<CLameVBRQuality>(TranslateString(name), switches, bitrate));
    };
    // The order matters, since m_nDefault is an index: 2 is Normal. Stored command lines are
    // matched against these switches, so rewording one turns settings saved with it into custom
    // ones.
    add(L"Small Portable", L"-V 6 --vbr-new", 132);
    add(L"High Quality Portable", L"-V 5 --vbr-new", 145);
    add(L"Normal", L"-V 4 --vbr-new", 165);
    add(L"High", L"-V 2 --vbr-new", 230);
    add(L"Extreme", L"-V 0 --vbr-new", 270);
}

int CLameVBRQualityArray::FindSwitches(const KXString& commandLine) const
{
    for (int index = 0; index < GetCount(); ++index)
    {
        // Exact comparison: even an extra space makes a command line no preset.
        if ((*this)[index]->m_strSwitches == commandLine)
            return index;
    }
    return -1;
}

int CLameVBRQualityArray::FindSwitchesOrDefault(const KXString& commandLine) const
{
    const int index = FindSwitches(commandLine);
    return index >= 0 ? index : m_nDefault;
}

namespace Mp3Settings
{

void Normalize(KXEncoderBase& encoder)
{
    const int mode = encoder.GetSettingInt(kMode);
    if (mode == kModeVBR && CLameVBRQualityArray().FindSwitches(encoder.GetSetting(kCommandLine)) < 0)
    {
        encoder.SetSettingInt(kMode, kModeCustom);
    }
    else if (mode == kModeRetired)
    {
        // The stored command line is left as it was.
        encoder.SetSettingInt(kMode, kModeBitrate);
        encoder.SetSettingInt(kBitrate, kDefaultBitrate);
        encoder.SetSettingInt(kForceCBR, 1);
    }
}

int GetEstimatedBitrate(const KXEncoderBase& encoder)
{
    const int mode = encoder.GetSettingInt(kMode);
    if (mode == kModeBitrate)
        return encoder.GetSettingInt(kBitrate);
    // Custom switches are not parsed for a bitrate.
    if (mode != kModeVBR)
        return kDefaultBitrate;

    const CLameVBRQualityArray presets;
    // Unknown switches fall back to index 2, so the lookup stays in range and gives 165.
    return presets[presets.FindSwitchesOrDefault(encoder.GetSetting(kCommandLine))]->m_nBitrate;
}

} // namespace Mp3Settings
