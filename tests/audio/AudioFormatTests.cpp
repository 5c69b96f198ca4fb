/*
 * Checks what CAudioFormat derives from its input: tag and bit depth across the plain and the
 * extensible form, block size and byte rate, and the speakers of a channel mask.
 */
#include "audio/CAudioFormat.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

CAudioFormat Make(int32_t bitDepth, uint32_t rate, int channels, uint32_t mask = 0)
{
    CAudioFormat format;
    format.SetFormatWithLayout(bitDepth, rate, channels, mask, false, GUID_NULL, true);
    return format;
}

} // namespace

TEST(AudioFormat, KeepsTheSampleTypeThroughBothForms)
{
    // The bit count can override the tag: tag 3 with 16 bits comes out as 1, and tag 2 with 32
    // bits as 3.
    const struct
    {
        uint16_t tag, bits, resultingTag;
        int32_t bitDepth;
    } cases[] = {
        {1, 16, 1, 16}, {1, 32, 1, 0x10020}, {3, 32, 3, 32},       {3, 64, 3, 64},       {3, 16, 1, 16},
        {2, 16, 1, 16}, {2, 32, 3, 32},      {7, 8, 7, 0x1000008}, {0x92, 16, 0x92, 16}, {1, 20, 1, 0x40018},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << ", " << c.bits << " bits");
        const tWAVEFORMATEX record = {c.tag, 2, 48000, 0, 0, c.bits, 0};
        CAudioFormat format;
        format.SetFormat(&record);
        EXPECT_EQ(+format.wFormatTag, c.resultingTag);

        format.SetExtensible(true);
        EXPECT_EQ(+format.wFormatTag, 0xFFFE);
        // Two bytes of valid bits, four of channel mask and sixteen of SubFormat.
        EXPECT_EQ(+format.cbSize, 22);
        EXPECT_TRUE(format.SubFormat == SubformatOfTag(c.resultingTag));

        format.SetExtensible(false);
        EXPECT_EQ(+format.wFormatTag, c.resultingTag);
        EXPECT_EQ(format.GetBitsPerSampleWithFlags(), c.bitDepth);
    }
}

TEST(AudioFormat, DerivesSizesFromTheBitDepth)
{
    // Six channels of four bytes make a block of 24, and 96000 blocks 2304000 bytes a second. Of
    // the 32 bits 8 are padding, which leaves 24 valid.
    const CAudioFormat padded = Make(32 | BIT_DEPTH_INTEGER | BIT_DEPTH_PADDING_8 | BIT_DEPTH_SECOND_MARK, 96000, 6);
    EXPECT_EQ(+padded.nBlockAlign, 24);
    EXPECT_EQ(+padded.nAvgBytesPerSec, 2304000u);
    EXPECT_EQ(+padded.wValidBitsPerSample, 24);
    EXPECT_EQ(padded.GetBitsPerSampleWithFlags(), 0x890020);

    // Two one-bit samples fill no whole byte, so the block size is 0 and the byte rate has to come
    // from the bits: 2822400 * 2 / 8 = 705600.
    const CAudioFormat dsd = Make(1, 2822400, 2);
    EXPECT_EQ(+dsd.nBlockAlign, 0);
    EXPECT_EQ(+dsd.nAvgBytesPerSec, 705600u);

    // Padding as wide as the sample would leave no valid bits, and counts as none.
    EXPECT_EQ(CAudioFormat::GetPaddingBitsFromBitDepth(16 | BIT_DEPTH_PADDING_16), 0);
}

TEST(AudioFormat, NamesTheSpeakersOfALayout)
{
    // A mask is stored only if its bits match the channel count: 0x3 names two speakers for six
    // channels, so 0 is stored and a default layout applies.
    const struct
    {
        uint32_t mask, storedMask;
        std::vector<uint32_t> speakers;
        float gainOfEntry3;
    } cases[] = {
        {0x4, 0x4, {1}, 0},
        {0x7, 0x7, {2, 3, 5}, 0},
        {0x0F, 0x0F, {2, 3, 4, 5}, 10},
        {0x33, 0x33, {2, 3, 6, 7}, 0},
        {0x3, 0, {2, 3, 4, 5, 6, 7}, 10},
        {0x70F, 0x70F, {2, 3, 4, 5, 10, 6, 7}, 10},
        {0x13F, 0x13F, {2, 3, 4, 5, 6, 7, 10}, 10},
        {0, 0, {2, 3, 4, 5, 8, 9, 6, 7, 13, 14}, 10},
    };
    for (const auto& c : cases)
    {
        const CAudioFormat format = Make(16, 44100, static_cast<int>(c.speakers.size()), c.mask);
        std::vector<uint32_t> speakers;
        for (const auto& entry : format.m_aryChannels)
        {
            if (entry.m_bInUse)
                speakers.push_back(entry.m_nSpeaker);
        }
        EXPECT_EQ(speakers, c.speakers);
        EXPECT_EQ(+format.dwChannelMask, c.storedMask);
        EXPECT_EQ(format.m_aryChannels[3].m_fLowFrequencyGain, c.gainOfEntry3);
    }
}
