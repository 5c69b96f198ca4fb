/*
 * Fills a wave format record from a bit-depth word, a rate, a channel count and a mask, and turns
 * its depth back into such a word. The constructor, both SetFormat overloads and SetExtensible end
 * in SetFormatWithLayout, which derives sizes, byte rate, flags, subformat and tag in one pass so
 * that they agree. The channel entries are rebuilt from there only on request. SetExtensible feeds
 * the word from GetBitsPerSampleWithFlags back in, so what that word carries is what survives a
 * change of form.
 */
#include "audio/CAudioFormat.h"

#include <algorithm>
#include <vector>

namespace
{

struct Padding
{
    int32_t flag;
    int bits;
    // Below this count the flag is ignored. It exceeds `bits` in each row, so the valid bits never
    // come out as zero: 16 bits of padding need a count of at least 17.
    int smallestBitCount;
};

constexpr Padding kPaddings[] = {
    {BIT_DEPTH_PADDING_4, 4, 8},    {BIT_DEPTH_PADDING_8, 8, 9},    {BIT_DEPTH_PADDING_12, 12, 16},
    {BIT_DEPTH_PADDING_14, 14, 16}, {BIT_DEPTH_PADDING_16, 16, 17},
};

// The tags that survive the way through their subformat and back.
constexpr uint16_t kKnownTags[] = {WAVE_FORMAT_PCM, WAVE_FORMAT_IEEE_FLOAT, WAVE_FORMAT_MULAW, WAVE_FORMAT_MPEG,
                                   WAVE_FORMAT_DOLBY_AC3_SPDIF};

// The host's numbering of speakers.
enum Speaker : uint32_t
{
    None,
    Mono,
    Left,
    Right,
    Center,
    LowFrequency,
    SurroundLeft,
    SurroundRight,
    RearLeft,
    RearRight,
    RearCenter,
    // Entries from 8 on are numbered from here: entry 8 gets 13, entry 31 gets 36.
    FirstExtra = 13,
};

constexpr int kNamedEntries = 8;
// Entries 32 to 63 are marked in use but keep the speaker None.
constexpr int kNumberedEntries = 32;
constexpr int kLowFrequencyEntry = 3;
constexpr float kLowFrequencyGain = 10.0f;

// A format that nobody has set is CD audio.
constexpr int kDefaultBits = 16;
constexpr uint32_t kDefaultRate = 44100;
constexpr int kDefaultChannels = 2;

std::vector<Speaker> GetSpeakers(int channels, uint32_t mask)
{
    constexpr uint32_t kFrontAndLow =
        SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT | SPEAKER_FRONT_CENTER | SPEAKER_LOW_FREQUENCY;
    constexpr uint32_t kBackAndSides = SPEAKER_BACK_CENTER | SPEAKER_SIDE_LEFT | SPEAKER_SIDE_RIGHT;

    switch (channels)
    {
    case 1:
        return {Mono};
    case 2:
        return {Left, Right};
    case 3:
        return {Left, Right, LowFrequency};
    case 4:
        // Only this exact mask selects the layout with a center; a mask of 0 means two surrounds.
        if (mask == kFrontAndLow)
            return {Left, Right, Center, LowFrequency};
        return {Left, Right, SurroundLeft, SurroundRight};
    case 5:
        return {Left, Right, Center, SurroundLeft, SurroundRight};
    case 6:
        return {Left, Right, Center, LowFrequency, SurroundLeft, SurroundRight};
    case 7:
        // Here further bits may be set, as only these three are tested. They move the rear center
        // ahead of the surrounds.
        if ((mask & kBackAndSides) == kBackAndSides)
            return {Left, Right, Center, LowFrequency, RearCenter, SurroundLeft, SurroundRight};
        return {Left, Right, Center, LowFrequency, SurroundLeft, SurroundRight, RearCenter};
    // Also reached with no channels or more than eight. The caller reads no more names than it has
    // channels, and no more than these eight.
    default:
        return {Left, Right, Center, LowFrequency, RearLeft, RearRight, SurroundLeft, SurroundRight};
    }
}

bool GetIsKnownTag(uint32_t tag)
{
    return std::find(std::begin(kKnownTags), std::end(kKnownTags), tag) != std::end(kKnownTags);
}

uint16_t GetTagOfSubformat(const GUID& subformat)
{
    // The low half of Data1 is only a candidate. The whole GUID is compared, so a foreign one that
    // happens to begin with a known tag comes out as PCM.
    const auto tag = static_cast<uint16_t>(subformat.Data1);
    return GetIsKnownTag(tag) && subformat == SubformatOfTag(tag) ? tag : WAVE_FORMAT_PCM;
}

} // namespace

CAudioFormat::CAudioFormat() : WAVEFORMATEXTENSIBLE{}
{
    SetFormatWithLayout(kDefaultBits, kDefaultRate, kDefaultChannels, 0, /*extensible=*/false, GUID_NULL,
                        /*setChannels=*/true);
}

void CAudioFormat::SetFormat(const tWAVEFORMATEX* format)
{
    if (!format)
        return;
    if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE)
    {
        // The tag promises the longer record, so the caller must have all 40 bytes behind the
        // pointer.
        SetFormat(static_cast<const WAVEFORMATEXTENSIBLE*>(format));
        return;
    }
    // An unknown tag leaves the choice between PCM and float to the bit count: 16 bits become PCM,
    // 32 become float.
    const GUID subformat = GetIsKnownTag(format->wFormatTag) ? SubformatOfTag(format->wFormatTag) : GUID_NULL;
    SetFormatWithLayout(format->wBitsPerSample, format->nSamplesPerSec, format->nChannels, 0, /*extensible=*/false,
                        subformat, /*setChannels=*/true);
}

void CAudioFormat::SetFormat(const WAVEFORMATEXTENSIBLE* format)
{
    if (!format)
        return;
    SetFormatWithLayout(format->wBitsPerSample, format->nSamplesPerSec, format->nChannels, format->dwChannelMask,
                        /*extensible=*/true, format->SubFormat, /*setChannels=*/true);
}

void CAudioFormat::SetFormatWithLayout(int32_t bitDepth, uint32_t rate, int channels, uint32_t mask, bool extensible,
                                       GUID subformat, bool setChannels)
{
    const int bits = bitDepth & BIT_DEPTH_COUNT_MASK;
    // 32 and 64 bits are floating point unless the flag or the PCM subformat says otherwise; other
    // counts are integer whatever the subformat.
    const bool integer =
        (bitDepth & BIT_DEPTH_INTEGER) || subformat == KSDATAFORMAT_SUBTYPE_PCM || (bits != 32 && bits != 64);
    SetFlag(FLAG_INTEGER, integer);
    SetFlag(FLAG_FIRST_MARK, bitDepth & BIT_DEPTH_FIRST_MARK);
    SetFlag(FLAG_SECOND_MARK, bitDepth & BIT_DEPTH_SECOND_MARK);

    nChannels = static_cast<uint16_t>(channels);
    nSamplesPerSec = rate;
    // Containers are whole bytes, so 20 bits take 24, with 20 of them valid. One-bit DSD stays at
    // 1.
    wBitsPerSample = static_cast<uint16_t>(bits == 1 ? 1 : (bits + 7) / 8 * 8);
    wValidBitsPerSample = static_cast<uint16_t>(bits - GetPaddingBitsFromBitDepth(bitDepth));
    nBlockAlign = static_cast<uint16_t>(wBitsPerSample / 8 * nChannels);
    // One-bit samples make nBlockAlign 0, so their frame is counted in bits: two channels at
    // 2822400 Hz give 2 * 2822400 / 8 = 705600 bytes a second.
    const uint32_t bitsPerFrame = nBlockAlign ? nBlockAlign * 8u : uint32_t{nChannels} * wBitsPerSample;
    nAvgBytesPerSec = bitsPerFrame * rate / 8;

    if (setChannels)
    {
        // Too many bits are refused like too few: 0x3F with two channels gives 0.
        dwChannelMask = std::popcount(mask) == nChannels ? mask : 0;
        SetChannelsInfo(nChannels, dwChannelMask);
    }

    // PCM and float are chosen anew to match `integer`. Another subformat, such as that of
    // WAVE_FORMAT_MULAW, is kept.
    if (subformat == GUID_NULL || subformat == KSDATAFORMAT_SUBTYPE_PCM || subformat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)
        subformat = integer ? KSDATAFORMAT_SUBTYPE_PCM : KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    // Stored in the plain form too, so that a later switch to the extensible one still has it.
    SubFormat = subformat;
    wFormatTag = extensible ? WAVE_FORMAT_EXTENSIBLE : GetTagOfSubformat(subformat);
    cbSize = extensible ? kWaveFormatExtensionSize : 0;
}

void CAudioFormat::SetExtensible(bool extensible)
{
    if (extensible == (wFormatTag == WAVE_FORMAT_EXTENSIBLE))
        return;
    // The word is computed from the old tag and subformat before the call overwrites them.
    SetFormatWithLayout(GetBitsPerSampleWithFlags(), nSamplesPerSec, nChannels, dwChannelMask, extensible, SubFormat,
                        /*setChannels=*/false);
}

void CAudioFormat::SetChannelsInfo(int channels, uint32_t mask)
{
    // Clearing all entries first keeps those of a wider layout from staying in use when the
    // channels become fewer.
    std::fill(std::begin(m_aryChannels), std::end(m_aryChannels), ChannelInfo{});

    const std::vector<Speaker> speakers = GetSpeakers(channels, mask);
    for (int i = 0; i < std::min(channels, kMaxChannelEntries); ++i)
    {
        ChannelInfo& entry = m_aryChannels[i];
        entry.m_bInUse = true;
        if (i < kNamedEntries)
            entry.m_nSpeaker = speakers[i];
        else if (i < kNumberedEntries)
            entry.m_nSpeaker = FirstExtra + (i - kNamedEntries);
    }

    // In the layout with two surrounds this entry is SurroundRight and gets no gain.
    if (m_aryChannels[kLowFrequencyEntry].m_nSpeaker == LowFrequency)
        m_aryChannels[kLowFrequencyEntry].m_fLowFrequencyGain = kLowFrequencyGain;
}

int32_t CAudioFormat::GetBitsPerSampleWithFlags() const
{
    int32_t bitDepth = wBitsPerSample;
    if (wBitsPerSample == 32 && (HasFormatTag(*this, WAVE_FORMAT_PCM) || GetIsInteger()))
        bitDepth |= BIT_DEPTH_INTEGER;
    for (const Padding& padding : kPaddings)
    {
        // The test for 0 matters: a 16-bit container with no valid bits set would otherwise pass
        // for 16 bits of padding. A 24-bit container with 20 valid bits gives BIT_DEPTH_PADDING_4.
        if (wValidBitsPerSample != 0 && wBitsPerSample - wValidBitsPerSample == padding.bits)
            bitDepth |= padding.flag;
    }
    if (m_nFlags & FLAG_FIRST_MARK)
        bitDepth |= BIT_DEPTH_FIRST_MARK;
    if (m_nFlags & FLAG_SECOND_MARK)
        bitDepth |= BIT_DEPTH_SECOND_MARK;
    if (HasFormatTag(*this, WAVE_FORMAT_MULAW))
        bitDepth |= BIT_DEPTH_MULAW;
    return bitDepth;
}

int CAudioFormat::GetPaddingBitsFromBitDepth(int32_t bitDepth)
{
    for (const Padding& padding : kPaddings)
    {
        // With several flags set, the first row that fits wins, which is the smallest padding.
        if ((bitDepth & padding.flag) && (bitDepth & BIT_DEPTH_COUNT_MASK) >= padding.smallestBitCount)
            return padding.bits;
    }
    return 0;
}

void CAudioFormat::SetFlag(EFlags flag, bool set)
{
    m_nFlags = set ? m_nFlags | flag : m_nFlags & ~flag;
}
