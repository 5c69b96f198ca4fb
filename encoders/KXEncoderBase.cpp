/*
 * Answers the host's string-keyed reads and writes, and keeps the format and last error of a
 * buffer-based run. GetInfo and SetInfo match keys in any letter case against the same members
 * that the encoding calls use. The settings map travels through both as one text of name=value
 * items joined by "|", with the values escaped on the way out and unescaped on the way in.
 */
#include "encoders/KXEncoderBase.h"

#include "core/containers/KXStringArray.h"
#include "encoders/writers/WaveHeader.h"

using namespace EncoderInfo;

// The error is cleared before the checks, so a refusal here returns false with an empty last error
// and leaves the earlier format in place.
bool KXEncoderBase::StartBufferBased(const tWAVEFORMATEX* format, int64_t)
{
    m_strLastError.Empty();
    if (!format || !GetSupportBufferInput())
        return false;
    m_AudioFormat.SetFormat(format);
    return true;
}

bool KXEncoderBase::EncodeBufferBasedWAVHeader()
{
    // A copy, so the changed tag and byte rate stay out of m_AudioFormat.
    tWAVEFORMATEX format = m_AudioFormat;
    // Floating-point samples say so: under the PCM tag the reader would take them for integers.
    format.wFormatTag = m_AudioFormat.GetIsInteger() ? WAVE_FORMAT_PCM : WAVE_FORMAT_IEEE_FLOAT;
    // Derived again from the other fields: 44100 Hz with 4-byte blocks gives 176400.
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    WaveHeader header(format, kStreamingDataBytes);
    // The call is virtual and the base version refuses data, so the derived encoder must be ready
    // for input, and must send this before the first samples.
    return EncodeBufferBased(reinterpret_cast<unsigned char*>(&header), sizeof header);
}

wchar_t* KXEncoderBase::GetInfo(const wchar_t* key)
{
    // The text is a temporary, so the caller gets a system string allocated from it; no pointer to
    // it is kept here.
    return GetInfoText(key).AllocSysString();
}

// An unknown key gives empty text, just as a known key with an empty value does.
KXString KXEncoderBase::GetInfoText(const KXString& key)
{
    if (key.IsEqualNoCase(kVersion))
        return KXIntString(kEncoderInterfaceVersion);
    if (key.IsEqualNoCase(kDisplayName))
        return GetDisplayName();
    if (key.IsEqualNoCase(kExtension))
        return GetExtensionWithoutDot();
    if (key.IsEqualNoCase(kSourceFilename))
        return m_strSourceFilename;
    if (key.IsEqualNoCase(kDestinationFilename))
        return m_strDestinationFilename;
    if (key.IsEqualNoCase(kSettings))
        return GetSettingsString();
    if (key.IsEqualNoCase(kEstimatedBitrate))
        return KXIntString(GetEstimatedBitrate());
    if (key.IsEqualNoCase(kStreaming))
        return KXIntString(GetSupportStreaming());
    if (key.IsEqualNoCase(kAnyFormatFileInput))
        return KXIntString(GetSupportAnyFormatFileInput());
    if (key.IsEqualNoCase(kWAVFileInput))
        return KXIntString(GetSupportWAVFileInput());
    if (key.IsEqualNoCase(kBufferInput))
        return KXIntString(GetSupportBufferInput());
    if (key.IsEqualNoCase(kLastError))
        return m_strLastError;
    if (key.IsEqualNoCase(kConfigurable))
        return KXIntString(GetConfigurableType());
    if (key.IsEqualNoCase(kUncompressedWAVOutput))
        return KXIntString(GetUncompressedWaveOutput());
    if (key.IsEqualNoCase(kAutoConfig))
        return KXIntString(m_bAutoConfig);
    if (key.IsEqualNoCase(kAutoConfigFor))
        return KXIntString(m_nAutoConfigFor);
    if (key.IsEqualNoCase(kSupportedBitdepths))
    {
        KXNumberArray<int> depths;
        GetSupportedBitdepths(depths);
        return depths.GetList(L";");
    }
    return {};
}

// The extension is added when the destination is set, so the switch for it must come first: with
// it on, "song" is stored as "song.m4a" for an encoder whose extension is m4a. False means an
// unknown key only.
bool KXEncoderBase::SetInfo(const wchar_t* key, const wchar_t* value)
{
    const KXString name = key;
    const KXString text = value;
    if (name.IsEqualNoCase(kSourceFilename))
        m_strSourceFilename = text;
    else if (name.IsEqualNoCase(kDestinationFilename))
        m_strDestinationFilename = m_bAddOutputExtension ? text + L'.' + GetExtensionWithoutDot() : text;
    else if (name.IsEqualNoCase(kAddOutputExtension))
        m_bAddOutputExtension = text.GetInt() != 0;
    else if (name.IsEqualNoCase(kAutoConfig))
        m_bAutoConfig = text.GetInt() != 0;
    else if (name.IsEqualNoCase(kAutoConfigFor))
        m_nAutoConfigFor = text.GetInt();
    else if (name.IsEqualNoCase(kSettings))
        SetSettingsString(text);
    else
        return false;
    return true;
}

KXString KXEncoderBase::GetSettingsString() const
{
    KXStringArray items;
    for (const auto& [name, value] : m_Settings)
    {
        // Only the value is escaped, so a setting's name must not contain "=" or "|".
        KXString escaped = value;
        escaped.Hexify();
        items.Add(name + L'=' + escaped);
    }
    return items.GetList(L'|');
}

void KXEncoderBase::SetSettingsString(const KXString& text)
{
    // The text replaces the settings; a name it omits keeps its default.
    m_Settings.DeleteProperties();
    LoadDefaultSettings();

    KXStringArray items;
    items.InitFromList(text, L"|");
    for (const KXString& item : items)
    {
        KXStringArray pieces;
        pieces.InitFromList(item, L"=");
        // Ensures that pieces[1] exists for an item without "=".
        pieces.SetSize(2);
        pieces[1].Dehexify(L'%', /*guardEscapedEscapes=*/true);
        SetSetting(pieces[0], pieces[1]);
    }
    // Runs after the last item, so that a check can compare settings with each other.
    ValidateSettings();
}
