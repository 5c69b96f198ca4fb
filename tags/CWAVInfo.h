#pragma once

#include "tags/CIFFInfo.h"
#include "tags/CWAVInfoListChunk.h"
#include "tags/WaveChunks.h"

// The reader of WAVE files in the RIFF and RF64 forms. Opening costs the same for a file of any length.
//
// A file that was written to a pipe announces no length; its audio runs to the end of the file. CD-format audio that
// is really DTS is reported with the tag WAVE_FORMAT_DTS and the channels of the DTS stream.
class CWAVInfo : public CIFFInfo
{
public:
    ~CWAVInfo() override;

    // The format chunk as the file has it, with the channel mask and valid bits that GetAudioFormat leaves out.
    // Unless its tag is WAVE_FORMAT_EXTENSIBLE, everything from cbSize on is zero.
    const WAVEFORMATEXTENSIBLE& GetStoredFormat() const { return m_StoredFormat; }

    // Null when the file has no such chunk.
    const BroadcastAudioExtension* GetBroadcastExtension() const { return m_pBroadcastExtension.get(); }
    const DataSize64Chunk* GetDataSize64() const { return m_pDataSize64.get(); }

    long long GetByteFromBlock(long long block) override;
    long long GetBlockFromByte(long long offset) override;

    // The INFO list answers for the fields that the ID3 tag lacks.
    bool Get(const KXString& name, KXString& value) override;
    bool Set(const KXString& name, KXString value) override;
    KXString GetTagFormatString() override;

    bool ChangeRootChunkLength(IKXReader* stream, int delta) override;
    unsigned int GetRootChunkLength(IKXReader* stream) override; // 0 for RF64.
    const char* GetID3ChunkIDName() override;

protected:
    int OpenInternal(bool onlyPCM, bool allChunks) override;
    void Reset() override;
    long long GetMaxFileBytes() const override;
    // RF64 keeps the sizes in its ds64 record.
    bool RepairRootSize(IKXReader& stream) override;
    bool RepairDataSize(IKXReader& stream, long long position, IFFChunkHeader& header) override;

private:
    enum ERIFFTypes : uint32_t
    {
        RIFF_TYPE_NONE,
        RIFF_TYPE_RIFF,
        RIFF_TYPE_RF64,
    };

    enum class EChunkResult
    {
        Taken,
        Unusable,
        Unreadable,
    };

    long long ReadRoot();
    long long ReadDataSize64();
    bool GetPadIsMissing(const CIFFChunk& chunk);
    bool WalkChunks(long long position, bool onlyPCM, bool allChunks);

    // Each of these finds the stream at the start of the chunk's body.
    EChunkResult ReadChunk(CIFFChunk& chunk, bool onlyPCM);
    EChunkResult ReadFormatChunk(const CIFFChunk& chunk, bool onlyPCM);
    void ReadDataChunk(CIFFChunk& chunk);
    void DetectDTS(const CIFFChunk& chunk);
    bool ReadListChunk(const CIFFChunk& chunk);
    bool ReadTagChunk(const CIFFChunk& chunk);
    bool ReadUITSChunk(const CIFFChunk& chunk);
    bool ReadBroadcastChunk(const CIFFChunk& chunk);

    CWAVInfoListChunk m_InfoList;
    std::unique_ptr<BroadcastAudioExtension> m_pBroadcastExtension;
    std::unique_ptr<DataSize64Chunk> m_pDataSize64;
    ERIFFTypes m_nRIFFType = RIFF_TYPE_NONE;
    WAVEFORMATEXTENSIBLE m_StoredFormat = {};
    bool m_bFormatFound = false;
    bool m_bDataFound = false;
};
