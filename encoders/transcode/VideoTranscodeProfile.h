#pragma once

#include "core/text/KXXString.h"

#include <cstdint>

// One of the host's built-in video presets. Nothing here interprets its names and flags beyond GetIsValid.
class VideoTranscodeProfile
{
public:
    // The value of the preset that leaves a video as it is. It has only a name, so it is not valid.
    static constexpr int kOriginal = -1;

    enum EVideoFlags : int
    {
        kVideoAutoFrameRate = 1,
        kVideoAnySize = 2,
    };

    enum EAudioFlags : int
    {
        kAudioAnyChannels = 1,
    };

    // An empty profile for a value that has no preset. The name is translated.
    static VideoTranscodeProfile LookupProfileForMediaProfileEnum(int value);

    void Init() { *this = {}; }
    bool GetIsValid() const;

    // There is no cheaper move: a profile that was moved from keeps its values.
    VideoTranscodeProfile() = default;
    VideoTranscodeProfile(const VideoTranscodeProfile&) = default;
    VideoTranscodeProfile& operator=(const VideoTranscodeProfile&) = default;

    KXXString m_strName{L""};
    KXXString m_strContainer{L""};
    int m_nContainerSetting = 0;
    KXXString m_strContainerText{L""};

    KXXString m_strVideoCodec{L""};
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nVideoBitrate = 0; // kbps
    double m_dFrameRate = 0;
    int m_nVideoFlags = 0;
    KXXString m_strVideoOptions{L""};

    KXXString m_strAudioCodec{L""};
    int m_nAudioChannels = 0;
    int m_nAudioSampleRate = 0;
    int m_nAudioBitrate = 0; // kbps
    int m_nAudioFlags = 0;
    KXXString m_strAudioText{L""};

    int m_nProfileFlags = 0;
    int64_t m_nExtraValue = 0;
};
