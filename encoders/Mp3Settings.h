#pragma once

// What the MP3 encoder and its options window both know about the settings.

#include "core/containers/KXArray.h"
#include "core/text/KXString.h"

class KXEncoderBase;

// One of LAME's variable-bit-rate presets.
class CLameVBRQuality
{
public:
    CLameVBRQuality(const KXString& name, const KXString& switches, int bitrate)
        : m_strName(name), m_strSwitches(switches), m_nBitrate(bitrate)
    {}

    KXString m_strName; // Translated.
    KXString m_strSwitches;
    int m_nBitrate; // Roughly, in kbps.
};

// The presets, from the smallest to the best.
class CLameVBRQualityArray : public KXOwnedPtrArray<CLameVBRQuality>
{
public:
    CLameVBRQualityArray();

    // The index of the preset with exactly these switches, or -1.
    int FindSwitches(const KXString& commandLine) const;
    int FindSwitchesOrDefault(const KXString& commandLine) const;

    const int m_nDefault = 2;
};

namespace Mp3Settings
{

// Only the command line decides how LAME runs. The others serve the estimate and the options window.
constexpr const wchar_t* kCommandLine = L"CommandLine";
constexpr const wchar_t* kMode = L"Mode";
constexpr const wchar_t* kBitrate = L"Bitrate";
constexpr const wchar_t* kSpeedBitrate = L"SpeedBitrate";
constexpr const wchar_t* kForceCBR = L"ForceCBR";
constexpr const wchar_t* kVBRQualityMode = L"VBRQualityMode";

enum EModes : int
{
    kModeBitrate = 0, // Constant or average.
    kModeVBR = 1,
    kModeCustom = 2,
    kModeRetired = 3,
};

constexpr int kDefaultBitrate = 160;

// A VBR command line that is no preset becomes a custom one, and the retired mode becomes a constant 160 kbps.
void Normalize(KXEncoderBase& encoder);

// In kbps, from normalised settings.
int GetEstimatedBitrate(const KXEncoderBase& encoder);

} // namespace Mp3Settings
