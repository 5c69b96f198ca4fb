#pragma once

#include "core/containers/KXPropertyMap.h"

class CEncoderPlugin;

// Encoders give their bitrates in kbps, the transcode settings theirs in bits per second.
constexpr int kBitsPerKilobit = 1000;

struct MediaTranscodeProfileTypes
{
    // The host's transcode profiles. Most are known here by number only; the video ones are VideoTranscodeProfile's.
    enum TYPES : int
    {
        NONE = -1,
        MP3_64 = 2,
        MP3_128 = 3,
        MP3_320 = 4,
        ENCODER_PLUGIN = 22,
    };

    static bool GetIsMP3(int profile) { return profile >= MP3_64 && profile <= MP3_320; }
};

// One transcode request: its profile, its audio parameters and, set by its owner, the encoder plug-in to use.
class MediaTranscodeSettings : public KXPropertyMap
{
public:
    static constexpr const wchar_t* kAudioEncoder = L"AudioEncoder"; // A display name.
    static constexpr const wchar_t* kAudioEncoderSettings = L"AudioEncoderSettings";

    MediaTranscodeSettings(int profile, bool destinationIsSettopBox);
    ~MediaTranscodeSettings() override;

    // The index of the sample rate counts from 1 (44100); 0 leaves the rate open.
    void Init(int profile, bool destinationIsSettopBox, int sampleRateIndex, int bitDepth, double exactDurationSeconds,
              bool volumeLeveling, int channels, bool dopOutput);

    // All three give NONE for what is no profile.
    static int GetMediaTranscodeProfileFromInt(int value);
    static int GetMediaTranscodeProfileFromString(const KXString& text);
    int GetMediaTranscodeProfile() const;

    int GetAudioBitsPerSecond(int defaultValue);

    // Empty unless the profile is one of the MP3 ones.
    KXString GetLameCommandLine();

    // Opened and configured for the profile at the first call. Null when that fails; the next call tries again.
    CEncoderPlugin* GetEncoderPlugin();

private:
    int GetPCMBitsPerSecond(int defaultValue) const;
    int GetPluginBitsPerSecond(int defaultValue);

    std::unique_ptr<CEncoderPlugin> m_pEncoderPlugin;
};
