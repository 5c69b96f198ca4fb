#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "The records are laid over little-endian file bytes.");

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_MULAW = 7;
constexpr uint16_t WAVE_FORMAT_MPEG = 0x50;
constexpr uint16_t WAVE_FORMAT_DOLBY_AC3_SPDIF = 0x92;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// The bits of a channel mask. The channels of a frame come in the order of their bits.
constexpr uint32_t SPEAKER_FRONT_LEFT = 0x1;
constexpr uint32_t SPEAKER_FRONT_RIGHT = 0x2;
constexpr uint32_t SPEAKER_FRONT_CENTER = 0x4;
constexpr uint32_t SPEAKER_LOW_FREQUENCY = 0x8;
constexpr uint32_t SPEAKER_BACK_LEFT = 0x10;
constexpr uint32_t SPEAKER_BACK_RIGHT = 0x20;
constexpr uint32_t SPEAKER_FRONT_LEFT_OF_CENTER = 0x40;
constexpr uint32_t SPEAKER_FRONT_RIGHT_OF_CENTER = 0x80;
constexpr uint32_t SPEAKER_BACK_CENTER = 0x100;
constexpr uint32_t SPEAKER_SIDE_LEFT = 0x200;
constexpr uint32_t SPEAKER_SIDE_RIGHT = 0x400;

#pragma pack(push, 1)

struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    bool operator==(const GUID&) const = default;
};

// With the tag WAVE_FORMAT_EXTENSIBLE this is the head of a whole WAVEFORMATEXTENSIBLE.
struct tWAVEFORMATEX
{
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;    // The bytes of one frame of all channels.
    uint16_t wBitsPerSample; // The size of a sample's container.
    uint16_t cbSize;         // The size of the extension that follows.
};

struct WAVEFORMATEXTENSIBLE : tWAVEFORMATEX
{
    uint16_t wValidBitsPerSample;
    uint32_t dwChannelMask;
    GUID SubFormat;
};

#pragma pack(pop)

static_assert(sizeof(GUID) == 16 && sizeof(tWAVEFORMATEX) == 18 && sizeof(WAVEFORMATEXTENSIBLE) == 40);

constexpr uint16_t kWaveFormatExtensionSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(tWAVEFORMATEX);

// The subformat that stands for a format tag in the extensible form.
constexpr GUID SubformatOfTag(uint16_t tag)
{
    return {tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

constexpr GUID GUID_NULL = {};
constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = SubformatOfTag(WAVE_FORMAT_PCM);
constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = SubformatOfTag(WAVE_FORMAT_IEEE_FLOAT);

// Whether the record has this tag, or is extensible with this tag's subformat.
inline bool HasFormatTag(const tWAVEFORMATEX& format, uint16_t tag)
{
    if (format.wFormatTag != WAVE_FORMAT_EXTENSIBLE)
        return format.wFormatTag == tag;
    return static_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat == SubformatOfTag(tag);
}
