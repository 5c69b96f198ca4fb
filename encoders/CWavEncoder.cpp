/*
 * Hands PCM to a CWAVCreator, which does all the writing: a start sets header and byte order from
 * the settings and creates the destination, each buffer is appended as it comes, and the finish
 * completes the file.
 */
#include "encoders/CWavEncoder.h"

bool CWavEncoder::StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes)
{
    if (!KXEncoderBase::StartBufferBased(format, totalBytes))
        return false;

    // A file that is still open is completed under the settings it began with.
    m_WAVCreator.FinalizeWAV();
    m_WAVCreator.m_bWriteHeader = !GetIsHeaderless();
    m_WAVCreator.m_bByteSwap = GetSettingInt(kSettingL16) != 0 || GetSettingInt(kSettingL24) != 0;
    // Asked before CreateWAV, so a refused format never reaches the destination.
    m_strLastError = CWAVCreator::GetUnsupportedReason(m_AudioFormat);
    return m_strLastError.IsEmpty() &&
           m_WAVCreator.CreateWAV(m_strDestinationFilename, m_AudioFormat, totalBytes) == CWAVCreator::kSuccess;
}

bool CWavEncoder::EncodeBufferBased(unsigned char* data, int bytes)
{
    return m_WAVCreator.WritePCMData(data, bytes) == CWAVCreator::kSuccess;
}

bool CWavEncoder::FinishBufferBased()
{
    return m_WAVCreator.FinalizeWAV() == CWAVCreator::kSuccess;
}

KXString CWavEncoder::GetExtensionWithoutDot()
{
    // L24 is tested first, so with both settings on the extension is l24.
    if (GetIsHeaderless() && GetSettingInt(kSettingL24) != 0)
        return L"l24";
    if (GetIsHeaderless() && GetSettingInt(kSettingL16) != 0)
        return L"l16";
    return L"wav";
}
