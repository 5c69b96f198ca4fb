#pragma once

#include "encoders/writers/CWAVCreator.h"

// Writes AIFF files. The samples go through WritePCMData, in WAVE's form.
class AIFFCreator : public CWAVCreator
{
public:
    AIFFCreator();
    // Finalises a file that is still open.
    ~AIFFCreator() override;

    // Empty for a format that the header can hold: integer PCM of up to 32 bits and 32,767 channels.
    static KXString GetUnsupportedReason(const CAudioFormat& format);
    // Another format than those leaves the file untouched.
    int CreateAIFF(const wchar_t* filename, const CAudioFormat& format, int64_t totalBytes);

    // Closes the file even when it fails.
    int FinalizeAIFF();

private:
    bool WriteHeader(int64_t dataBytes);
    bool CompleteFile();

    int m_nBytesPerFrame = 4;
};

class CAIFFInfo
{
public:
    static constexpr int kExtendedFloatBytes = 10;

    // Big-endian, as AIFF stores its sample rate.
    static void UINT32ToIEEE754ExtendedFloat(uint32_t value, unsigned char* bytes);
};
