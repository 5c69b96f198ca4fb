#pragma once

#include <cstdint>

class KXBuffer;

// Recognises a DTS Coherent Acoustics stream (ETSI TS 102 114) that poses as 16-bit PCM.
class DTSHelper
{
public:
    enum ESyncKinds : int
    {
        SYNC_NONE,
        SYNC_14_BIT_LITTLE_ENDIAN,
        SYNC_14_BIT_BIG_ENDIAN,
        SYNC_16_BIT_LITTLE_ENDIAN,
        SYNC_16_BIT_BIG_ENDIAN,
    };

    struct FrameHeader
    {
        uint32_t m_nSync = 0;
        int m_nFrameType = 0;
        int m_nDeficitSamples = 0;
        bool m_bCRCPresent = false;
        int m_nBlocks = 0;
        int m_nFrameSize = 0;
        int m_nChannelArrangement = 0;
        int m_nLFEFlag = 0;
    };

    // True when frames cover most of the data. `channels` means something only then, and stays as it is when there
    // is no sync pattern at all.
    bool Analyze(const KXBuffer& data, int& channels);

    bool SearchForFirstDTSFrame(const KXBuffer& data);

    // Packs the low 14 bits of big-endian words: 7 words come out for every whole group of 8.
    void ConvertFourteenBitDTS(const unsigned short* words, unsigned long count, unsigned short* out) const;

    // `data` holds big-endian 16-bit words.
    bool ParseFrameHeader(FrameHeader& header, const KXBuffer& data, int offset) const;

    ESyncKinds m_nSyncKind = SYNC_NONE;
    int m_nSyncOffset = -1;
    FrameHeader m_Header;

private:
    void NormalizeStream(KXBuffer& stream) const;
    bool GetIsMostlyFrames(const KXBuffer& stream) const;
};
