/*
 * Holds a transcode request as named properties and works out its audio bit rate, its LAME command
 * line and its encoder plug-in. The profile number is read back from the properties at each
 * question and checked against the audio table here and the video presets. GetAudioBitsPerSecond
 * then takes the rate from the table row, multiplies it out for PCM or asks the plug-in, which is
 * opened on first need and kept.
 */
#include "encoders/transcode/MediaTranscodeSettings.h"

#include "encoders/loader/CEncoderPlugin.h"
#include "encoders/transcode/VideoTranscodeProfile.h"

#include <algorithm>

namespace
{

using Types = MediaTranscodeProfileTypes;

constexpr const wchar_t* kProfile = L"MediaTranscodeProfile";
constexpr const wchar_t* kChannels = L"NumChannels";
constexpr const wchar_t* kBitDepth = L"AudioBitDepth";
constexpr const wchar_t* kSampleRate = L"AudioSampleRate";

// Callers pass positions counted from 1: 1 is 44100, 2 is 48000 and 9 is 1411200. A rate inserted
// in the middle would change what the later positions mean.
constexpr int kSampleRates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 705600, 1411200};

// In place of a bit rate.
constexpr int kUnknownRate = 0;
// Negative, so that these markers cannot be mistaken for a real rate in the same field.
constexpr int kRateOfPCM = -1;
constexpr int kRateOfPlugin = -2;

struct AudioProfile
{
    int value;
    int bitsPerSecond = kUnknownRate;
};

// A row without a rate gets kUnknownRate from the member's initialiser. Its profile still counts
// as known, but its bit rate is the caller's default.
constexpr AudioProfile kAudioProfiles[] = {
    {0, kRateOfPCM},
    {1, kRateOfPCM},
    {Types::MP3_64, 64'000},
    {Types::MP3_128, 128'000},
    {Types::MP3_320, 320'000},
    {5},
    {6},
    {7},
    {8},
    {Types::ENCODER_PLUGIN, kRateOfPlugin},
    {25, kRateOfPCM},
    {27, kRateOfPCM},
    {55, 400'000},
    {57},
};

const AudioProfile* FindAudioProfile(int value)
{
    const auto profile = std::find_if(std::begin(kAudioProfiles), std::end(kAudioProfiles),
                                      [=](const AudioProfile& row) { return row.value == value; });
    return profile != std::end(kAudioProfiles) ? profile : nullptr;
}

} // namespace

// With index 0 no sample rate is set, so a PCM profile answers with the caller's default until a
// rate is supplied.
MediaTranscodeSettings::MediaTranscodeSettings(int profile, bool destinationIsSettopBox)
{
    Init(profile, destinationIsSettopBox, /*sampleRateIndex=*/0, /*bitDepth=*/16, /*exactDurationSeconds=*/0,
         /*volumeLeveling=*/false, /*channels=*/2, /*dopOutput=*/false);
}

MediaTranscodeSettings::~MediaTranscodeSettings() = default;

void MediaTranscodeSettings::Init(int profile, bool destinationIsSettopBox, int sampleRateIndex, int bitDepth,
                                  double exactDurationSeconds, bool volumeLeveling, int channels, bool dopOutput)
{
    SetPropertyInt(kProfile, profile);
    SetPropertyInt(L"DestinationIsSettopBox", destinationIsSettopBox);
    SetPropertyInt(kChannels, channels);
    SetPropertyDouble(L"VolumeLeveling", volumeLeveling);
    SetPropertyInt(kBitDepth, bitDepth);
    SetPropertyDouble(L"AudioExactDurationSeconds", exactDurationSeconds);
    SetPropertyInt(L"DoPOutput", dopOutput);

    // An MP3 profile gets position 1, 44100, whatever the caller asked for. A position past the
    // end of the table is stored as a rate of 0.
    const int index = Types::GetIsMP3(profile) ? 1 : sampleRateIndex;
    if (index > 0)
        SetPropertyInt(kSampleRate, index <= std::ssize(kSampleRates) ? kSampleRates[index - 1] : 0);
}

int MediaTranscodeSettings::GetMediaTranscodeProfileFromInt(int value)
{
    // A number is accepted from either table: 22 is found in the audio rows, 11 only among the
    // video presets.
    if (FindAudioProfile(value) || VideoTranscodeProfile::LookupProfileForMediaProfileEnum(value).GetIsValid())
        return value;
    return Types::NONE;
}

int MediaTranscodeSettings::GetMediaTranscodeProfileFromString(const KXString& text)
{
    // Checked before the conversion, so that a text such as "12abc" is not taken for a number.
    if (!text.Validate(/*letters=*/false, /*digits=*/true, {}, 1, INT_MAX))
        return Types::NONE;
    return GetMediaTranscodeProfileFromInt(text.GetInt());
}

int MediaTranscodeSettings::GetMediaTranscodeProfile() const
{
    return GetMediaTranscodeProfileFromString(GetProperty(kProfile));
}

int MediaTranscodeSettings::GetAudioBitsPerSecond(int defaultValue)
{
    const AudioProfile* profile = FindAudioProfile(GetMediaTranscodeProfile());
    // A null row, as for a video profile, is treated like an unknown rate, so the default branch
    // runs only with a row to read. MP3_128 ends there with 128000.
    switch (profile ? profile->bitsPerSecond : kUnknownRate)
    {
    case kUnknownRate:
        return defaultValue;
    case kRateOfPCM:
        return GetPCMBitsPerSecond(defaultValue);
    case kRateOfPlugin:
        return GetPluginBitsPerSecond(defaultValue);
    default:
        return profile->bitsPerSecond;
    }
}

KXString MediaTranscodeSettings::GetLameCommandLine()
{
    if (!Types::GetIsMP3(GetMediaTranscodeProfile()))
        return {};
    // The -1 never reaches the text, since all three MP3 rows have a fixed rate; 320000 / 1000
    // gives "--preset cbr 320".
    return KXFormatString(L"lame.exe --preset cbr %d --id3v1-only", GetAudioBitsPerSecond(-1) / kBitsPerKilobit);
}

CEncoderPlugin* MediaTranscodeSettings::GetEncoderPlugin()
{
    // Later changes to the encoder name, its settings or the profile do not reach a plug-in that
    // is already open. The object keeps ownership of the pointer it returns.
    if (m_pEncoderPlugin)
        return m_pEncoderPlugin.get();

    // Stays in a local until it is configured, so a failed Open leaves the member null.
    auto plugin = std::make_unique<CEncoderPlugin>(GetProperty(kAudioEncoder));
    if (!plugin->Open(nullptr, /*force=*/true))
        return nullptr;

    plugin->SetOptions(GetProperty(kAudioEncoderSettings));
    if (const int profile = GetMediaTranscodeProfile(); profile != Types::NONE)
    {
        plugin->SetInfo(EncoderInfo::kAutoConfig, L"1");
        plugin->SetInfo(EncoderInfo::kAutoConfigFor, KXIntString(profile));
    }
    m_pEncoderPlugin = std::move(plugin);
    return m_pEncoderPlugin.get();
}

// Sample rate times bit depth times channels: 44100 * 16 * 2 = 1411200. A factor of -1 stands for
// a property that is not set, and one such factor makes the whole answer the default.
int MediaTranscodeSettings::GetPCMBitsPerSecond(int defaultValue) const
{
    uint32_t product = 1;
    for (const wchar_t* name : {kSampleRate, kBitDepth, kChannels})
    {
        const int factor = GetPropertyInt(name, -1);
        if (factor == -1)
            return defaultValue;
        product *= static_cast<uint32_t>(factor);
    }
    return static_cast<int>(product);
}

int MediaTranscodeSettings::GetPluginBitsPerSecond(int defaultValue)
{
    CEncoderPlugin* plugin = GetEncoderPlugin();
    const int64_t estimate = plugin ? plugin->GetInfo(EncoderInfo::kEstimatedBitrate).GetInt() : 0;
    if (estimate <= 0)
        return defaultValue;

    // These two answer in bits per second, all others in kbps.
    const bool inBits = plugin->GetName() == EncoderNames::kWav || plugin->GetName() == EncoderNames::kAiff;
    // The product is formed in 64 bits and then capped: 320 kbps becomes 320000, while 3000000
    // kbps would be 3000000000 and gives INT_MAX.
    return static_cast<int>(std::min<int64_t>(inBits ? estimate : estimate * kBitsPerKilobit, INT_MAX));
}
