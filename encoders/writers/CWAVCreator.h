#pragma once

#include "audio/CAudioFormat.h"
#include "core/services/IKXReader.h"
#include "core/text/KXString.h"
#include "encoders/CBlockAssembler.h"

class CEncoderPlugin;
class CEncoderPlugins;

// Writes one WAVE file at a time, or the bare samples. Every operation gives kSuccess or kFailure.
class CWAVCreator
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = -1;

    CWAVCreator();
    // Finalises a file that is still open.
    virtual ~CWAVCreator();

    // Empty for a format that the writer takes: integer and floating-point PCM.
    static KXString GetUnsupportedReason(const CAudioFormat& format);
    // Another format than those leaves the file untouched. The total may be negative for "unknown"; the header is
    // corrected in the end anyway.
    int CreateWAV(const wchar_t* filename, const CAudioFormat& format, int64_t totalBytes);

    // Swaps bytes in the caller's buffer. Refuses, whole, a buffer that the header's 32-bit sizes could not count.
    int WritePCMData(unsigned char* data, int64_t bytes);

    // Closes the file even when it fails.
    int FinalizeWAV();

    const CAudioFormat& GetAudioFormat() const { return m_AudioFormat; }

    // These three are set before a file is created.
    bool m_bWriteHeader = true;
    bool m_bByteSwap = false;  // For 16- and 24-bit samples.
    bool m_bMP3Output = false; // The samples go to the registered MP3 encoder, and the file's extension becomes "mp3".

protected:
    static CAudioFormat GetPlainFormat(const CAudioFormat& format);

    bool CreateStream(const wchar_t* filename);
    // `headerOverhead` is what the container's size field counts besides the samples.
    void BeginSamples(uint32_t headerOverhead);
    bool EndSamples();
    bool CloseStream();
    bool Write(const void* data, int bytes);
    bool WriteAt(int64_t position, const void* data, int bytes);

    CAudioFormat m_AudioFormat;
    int64_t m_nBytesWritten = 0;
    KXReaderPtr m_pReader;
    bool m_bOpen = false;
    // Extends the byte swap to every width, and makes 8-bit samples signed.
    bool m_bSignedBigEndian = false;

private:
    bool StartMP3Output(const KXString& filename);
    CEncoderPlugin* GetMP3Encoder() const;
    void ConvertSamples(uint8_t* samples, size_t count) const;
    bool Output(std::span<uint8_t> bytes);
    bool PatchSizes();

    std::unique_ptr<CEncoderPlugins> m_pEncoderPlugins;
    KXString m_strMP3Filename;
    CBlockAssembler m_Samples;
    int64_t m_nMaxBytes = 0;
};
