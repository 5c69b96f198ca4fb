#pragma once

#include "audio/WaveFormat.h"

// A bit depth travels as one word: the bit count in the low half, and these flags.
enum BIT_DEPTH_FLAGS : int32_t
{
    BIT_DEPTH_COUNT_MASK = 0xFFFF,
    BIT_DEPTH_INTEGER = 0x10000, // Without it 32 and 64 bits mean floating point.
    BIT_DEPTH_FIRST_MARK = 0x20000,
    BIT_DEPTH_PADDING_4 = 0x40000,
    BIT_DEPTH_PADDING_8 = 0x80000,
    BIT_DEPTH_PADDING_12 = 0x100000,
    BIT_DEPTH_PADDING_14 = 0x200000,
    BIT_DEPTH_PADDING_16 = 0x400000,
    BIT_DEPTH_SECOND_MARK = 0x800000,
    BIT_DEPTH_MULAW = 0x1000000,
};

// The format of a PCM or DSD stream. The host's player library reads it too, so its layout is fixed.
class CAudioFormat : public WAVEFORMATEXTENSIBLE
{
public:
    static constexpr int kMaxChannelEntries = 64;

    enum EFlags : uint32_t
    {
        FLAG_INTEGER = 4,
        // The two marks belong to the host; they are only carried from and back to the bit-depth word.
        FLAG_FIRST_MARK = 8,
        FLAG_SECOND_MARK = 16,
    };

    struct ChannelInfo
    {
        uint32_t m_nSpeaker;
        bool m_bInUse;
        uint8_t m_aryPadding[3];
        float m_fLowFrequencyGain;
        uint8_t m_aryReserved[32];
    };

    // 16-bit stereo integer PCM at 44100 Hz, in the plain form.
    CAudioFormat();

    // Null changes nothing. The derived fields are computed anew, and the valid bits become the container's size.
    void SetFormat(const tWAVEFORMATEX* format);
    void SetFormat(const WAVEFORMATEXTENSIBLE* format);

    // Without `setChannels` the mask and the channel entries stay. A mask that does not name every channel becomes 0.
    void SetFormatWithLayout(int32_t bitDepth, uint32_t rate, int channels, uint32_t mask, bool extensible,
                             GUID subformat, bool setChannels);
    void SetExtensible(bool extensible);
    void SetChannelsInfo(int channels, uint32_t mask);

    int32_t GetBitsPerSampleWithFlags() const;
    bool GetIsInteger() const { return m_nFlags & FLAG_INTEGER; }

    static int GetPaddingBitsFromBitDepth(int32_t bitDepth);

    ChannelInfo m_aryChannels[kMaxChannelEntries] = {};
    uint32_t m_nFlags = 0;

private:
    void SetFlag(EFlags flag, bool set);
};

static_assert(sizeof(CAudioFormat::ChannelInfo) == 44 && sizeof(CAudioFormat) == 2860);
