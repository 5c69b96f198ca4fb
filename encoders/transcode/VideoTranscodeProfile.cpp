/*
 * Turns a media profile number into a full description of a video transcode: container, video and
 * audio codecs, sizes, rates and flags. A constant table holds one row for each preset, and the
 * lookup copies the matching row field by field into a new profile object, adding the values that
 * follow from the row, such as the frame rate flag. A number without a row is not reported as an
 * error; the caller finds out through GetIsValid, as MediaTranscodeSettings does when it checks a
 * profile number.
 */
#include "encoders/transcode/VideoTranscodeProfile.h"

#include "core/services/Services.h"

#include <algorithm>

namespace
{

// The rows fill these fields by position, so a new field or a changed order here means changing
// each row as well.
struct Preset
{
    // The key of the lookup, which takes the first match; a second row with the same value would
    // never be found.
    int value;
    const wchar_t* name;
    // Besides being copied, the name "dvd" selects the container setting in the lookup.
    const wchar_t* container;
    struct
    {
        const wchar_t* codec;
        int width, height, bitrate;
        // Frames per second, or kAuto where the rate is not fixed by the preset.
        double frameRate;
        const wchar_t* options;
    } video;
    struct
    {
        const wchar_t* codec;
        int channels, sampleRate, bitrate;
    } audio;
    int flags;
};

// Zero is exact in a double and the rows use this same constant, so the lookup can compare with ==
// without a tolerance.
constexpr double kAuto = 0;
constexpr int kDVDContainerSetting = 4;
constexpr int kFlagsOfOriginal = 6;

// These are options in x264's terms: a slower preset spends more time for better compression, and
// a lower crf means higher quality. The H264 rows use them by frame size, from slow at 240 lines
// to veryfast at 1080, where each frame has far more pixels to encode.
constexpr const wchar_t* kBaselineSlow = L"profile=baseline,preset=slow,crf=21";
constexpr const wchar_t* kBaselineMedium = L"profile=baseline,preset=medium,crf=21";
constexpr const wchar_t* kMain = L"profile=main,preset=faster,crf=20";
constexpr const wchar_t* kHigh = L"profile=high,preset=veryfast,crf=20";
constexpr const wchar_t* kCodecTag = L"codec_tag=2";

// Row 38, for example, describes H264 in an MPEG transport stream, 1920 by 1080 at 30 frames per
// second with a video bit rate of 10000, plus AAC in two channels at 48000 Hz with 224. The order
// of the rows does not matter, but their numbers must stay apart from those of the audio table in
// MediaTranscodeSettings, which is searched first and decides the audio bit rate.
constexpr Preset kPresets[] = {
    {9, L"MP4 240p", L"mp4", {L"h264", 426, 240, 500, 15, kBaselineSlow}, {L"aac", 2, 48000, 64}, 1},
    {10, L"MP4 480p", L"mp4", {L"h264", 720, 480, 1500, 30, kBaselineMedium}, {L"aac", 2, 48000, 128}, 1},
    {11, L"MP4 720p", L"mp4", {L"h264", 1280, 720, 5000, 30, kMain}, {L"aac", 2, 48000, 192}, 1},
    {12, L"MPEG2/DVD NTSC Stream", L"dvd", {L"mpeg2", 720, 480, 5000, 29.97, L""}, {L"ac3", 2, 48000, 224}, 3},
    {13, L"WMV 720p", L"asf", {L"wmv2", 1280, 720, 7000, 30, L""}, {L"wmav2", 2, 48000, 192}, 3},
    {14, L"MPEG2-TS 240p NTSC", L"mpegts", {L"mpeg2", 426, 240, 600, 29.97, L""}, {L"ac3", 2, 48000, 64}, 3},
    {15, L"MPEG2-TS 480p NTSC", L"mpegts", {L"mpeg2", 720, 480, 3000, 29.97, L""}, {L"ac3", 2, 48000, 128}, 3},
    {16, L"MPEG2-TS 720p NTSC", L"mpegts", {L"mpeg2", 1280, 720, 6000, 29.97, L""}, {L"ac3", 2, 48000, 192}, 3},
    {17, L"MPEG2/DVD PAL Stream", L"dvd", {L"mpeg2", 720, 576, 5000, 25, L""}, {L"ac3", 2, 48000, 224}, 3},
    {18, L"MPEG2-TS 240p PAL", L"mpegts", {L"mpeg2", 426, 240, 600, 25, L""}, {L"ac3", 2, 48000, 64}, 3},
    {19, L"MPEG2-TS 480p PAL", L"mpegts", {L"mpeg2", 720, 576, 3000, 25, L""}, {L"ac3", 2, 48000, 128}, 3},
    {20, L"MPEG2-TS 720p PAL", L"mpegts", {L"mpeg2", 1280, 720, 6000, 25, L""}, {L"ac3", 2, 48000, 192}, 3},
    {21, L"AVI 720p", L"avi", {L"mpeg2", 1280, 720, 6000, 24, L""}, {L"mp3", 2, 44100, 192}, 1},
    {26, L"FLV 480p", L"flv", {L"flv", 720, 480, 3000, 24, kCodecTag}, {L"mp3", 2, 44100, 128}, 3},
    {30, L"WMV 240p", L"asf", {L"wmv2", 426, 240, 700, 30, L""}, {L"wmav2", 2, 48000, 64}, 1},
    {31, L"WMV 480p", L"asf", {L"wmv2", 720, 480, 2000, 30, L""}, {L"wmav2", 2, 48000, 128}, 1},
    {32, L"3GP (176x144)", L"3gp", {L"h263", 176, 144, 200, 30, L""}, {L"aac", 1, 22050, 64}, 1},
    {33,
     L"MPEG2/DVD/NTSC stream with MPEG2 Audio",
     L"dvd",
     {L"mpeg2", 720, 480, 5000, 29.97, L""},
     {L"mp2", 2, 48000, 224},
     3},
    {34,
     L"MPEG2/DVD/PAL stream with MPEG2 Audio",
     L"dvd",
     {L"mpeg2", 720, 576, 5000, 25, L""},
     {L"mp2", 2, 48000, 224},
     3},
    {35, L"H264-TS 240p", L"mpegts", {L"h264", 426, 240, 500, 15, kBaselineSlow}, {L"aac", 2, 48000, 64}, 7},
    {36, L"H264-TS 480p", L"mpegts", {L"h264", 720, 480, 1500, 30, kBaselineMedium}, {L"aac", 2, 48000, 128}, 7},
    {37, L"H264-TS 720p", L"mpegts", {L"h264", 1280, 720, 5000, 30, kMain}, {L"aac", 2, 48000, 192}, 7},
    {38, L"H264-TS 1080p", L"mpegts", {L"h264", 1920, 1080, 10000, 30, kHigh}, {L"aac", 2, 48000, 224}, 7},
    {39, L"MPEG2-TS 1080p", L"mpegts", {L"mpeg2", 1920, 1080, 30000, 29.97, L""}, {L"ac3", 2, 48000, 224}, 3},
    {40, L"H264-TS 240p AutoFPS", L"mpegts", {L"h264", 426, 240, 500, kAuto, kBaselineSlow}, {L"aac", 2, 48000, 64}, 7},
    {41,
     L"H264-TS 480p AutoFPS",
     L"mpegts",
     {L"h264", 720, 480, 1500, kAuto, kBaselineMedium},
     {L"aac", 2, 48000, 128},
     7},
    {42, L"H264-TS 720p AutoFPS", L"mpegts", {L"h264", 1280, 720, 5000, kAuto, kMain}, {L"aac", 2, 48000, 192}, 7},
    {43, L"H264-TS 1080p AutoFPS", L"mpegts", {L"h264", 1920, 1080, 10000, kAuto, kHigh}, {L"aac", 2, 48000, 224}, 7},
    {44, L"MPEG2-TS 240p AutoFPS", L"mpegts", {L"mpeg2", 426, 240, 600, kAuto, L""}, {L"ac3", 2, 48000, 64}, 3},
    {45, L"MPEG2-TS 480p AutoFPS", L"mpegts", {L"mpeg2", 720, 480, 3000, kAuto, L""}, {L"ac3", 2, 48000, 128}, 3},
    {46, L"MPEG2-TS 720p AutoFPS", L"mpegts", {L"mpeg2", 1280, 720, 6000, kAuto, L""}, {L"ac3", 2, 48000, 192}, 3},
    {47, L"MPEG2-TS 1080p AutoFPS", L"mpegts", {L"mpeg2", 1920, 1080, 30000, kAuto, L""}, {L"ac3", 2, 48000, 224}, 3},
    {48, L"MPEG2/DVD AutoFPS Stream", L"dvd", {L"mpeg2", 720, 480, 5000, kAuto, L""}, {L"ac3", 2, 48000, 224}, 3},
    {49, L"MP4 1080p", L"mp4", {L"h264", 1920, 1080, 10000, 30, kHigh}, {L"aac", 2, 48000, 224}, 1},
    {50, L"MP4 240p AutoFPS", L"mp4", {L"h264", 426, 240, 500, kAuto, kBaselineSlow}, {L"aac", 2, 48000, 64}, 1},
    {51, L"MP4 480p AutoFPS", L"mp4", {L"h264", 720, 480, 1500, kAuto, kBaselineMedium}, {L"aac", 2, 48000, 128}, 1},
    {52, L"MP4 720p AutoFPS", L"mp4", {L"h264", 1280, 720, 5000, kAuto, kMain}, {L"aac", 2, 48000, 192}, 1},
    {53, L"MP4 1080p AutoFPS", L"mp4", {L"h264", 1920, 1080, 10000, kAuto, kHigh}, {L"aac", 2, 48000, 224}, 1},
    {54, L"MP4 640W (iPod Medium)", L"mp4", {L"h264", 640, 480, 1500, 30, kBaselineMedium}, {L"aac", 2, 48000, 128}, 1},
    {60,
     L"MKV H264/AAC 240p AutoFPS",
     L"matroska",
     {L"h264", 426, 240, 500, kAuto, kBaselineSlow},
     {L"aac", 2, 48000, 64},
     7},
    {61,
     L"MKV H264/AAC 480p AutoFPS",
     L"matroska",
     {L"h264", 720, 480, 1500, kAuto, kBaselineMedium},
     {L"aac", 2, 48000, 128},
     7},
    {62,
     L"MKV H264/AAC 720p AutoFPS",
     L"matroska",
     {L"h264", 1280, 720, 5000, kAuto, kMain},
     {L"aac", 2, 48000, 192},
     7},
    {63,
     L"MKV H264/AAC 1080p AutoFPS",
     L"matroska",
     {L"h264", 1920, 1080, 10000, kAuto, kHigh},
     {L"aac", 2, 48000, 224},
     7},
};

} // namespace

// Returns by value, so a caller may alter its profile without touching the table. Each call
// searches the rows from the start, which is cheap for a table this short.
VideoTranscodeProfile VideoTranscodeProfile::LookupProfileForMediaProfileEnum(int value)
{
    VideoTranscodeProfile profile;
    // The original gets a name and flags here, but no container, codec or size, since there is no
    // preset to take them from.
    if (value == kOriginal)
    {
        profile.m_strName.Set(TranslateString(L"Original"));
        profile.m_nProfileFlags = kFlagsOfOriginal;
    }

    const auto preset =
        std::find_if(std::begin(kPresets), std::end(kPresets), [=](const Preset& row) { return row.value == value; });
    // Reached by an unknown number with the profile as it was constructed, and by the original
    // with its name and flags.
    if (preset == std::end(kPresets))
        return profile;

    // Only the name is meant for display and translated; the container and the codecs are
    // identifiers and are copied unchanged.
    profile.m_strName.Set(TranslateString(preset->name));
    profile.m_strContainer.Set(preset->container);
    // The view makes this a comparison of characters; comparing the two pointers would compare
    // addresses. Rows 12, 17, 33, 34 and 48 get the DVD setting, the others 0.
    profile.m_nContainerSetting = std::wstring_view(preset->container) == L"dvd" ? kDVDContainerSetting : 0;
    profile.m_nProfileFlags = preset->flags;

    profile.m_strVideoCodec.Set(preset->video.codec);
    profile.m_nWidth = preset->video.width;
    profile.m_nHeight = preset->video.height;
    profile.m_nVideoBitrate = preset->video.bitrate;
    profile.m_dFrameRate = preset->video.frameRate;
    // Row 42 gives a frame rate of 0 together with the flag, row 37 a rate of 30 without it, so a
    // reader of the profile can tell an automatic rate by the flag.
    profile.m_nVideoFlags = preset->video.frameRate == kAuto ? kVideoAutoFrameRate : 0;
    profile.m_strVideoOptions.Set(preset->video.options);

    profile.m_strAudioCodec.Set(preset->audio.codec);
    profile.m_nAudioChannels = preset->audio.channels;
    profile.m_nAudioSampleRate = preset->audio.sampleRate;
    profile.m_nAudioBitrate = preset->audio.bitrate;
    return profile;
}

// Demands a name, a container and both a video and an audio part, so a profile with sound alone is
// not valid. The frame rate is not tested, which lets the AutoFPS presets pass with their 0.
bool VideoTranscodeProfile::GetIsValid() const
{
    // Both dimensions are needed, so 426 by 0 fails, unless the flag says that any size will do.
    // The channels below have a waiver of the same kind.
    const bool hasSize = (m_nWidth > 0 && m_nHeight > 0) || (m_nVideoFlags & kVideoAnySize);
    const bool hasChannels = m_nAudioChannels > 0 || (m_nAudioFlags & kAudioAnyChannels);
    const bool hasVideo = !m_strVideoCodec.IsEmpty() && hasSize && m_nVideoBitrate > 0;
    // The flag excuses a missing channel count only; codec, sample rate and bit rate are required
    // in any case.
    const bool hasAudio = !m_strAudioCodec.IsEmpty() && m_nAudioSampleRate > 0 && hasChannels && m_nAudioBitrate > 0;
    return !m_strName.IsEmpty() && !m_strContainer.IsEmpty() && hasVideo && hasAudio;
}
