/*
 * Hands a run's PCM straight to an AIFFCreator, which makes the file at the start, takes each
 * buffer as it comes and finalizes the file at the end.
 */
#include "encoders/AIFFEncoder.h"

bool AIFFEncoder::StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes)
{
    if (!KXEncoderBase::StartBufferBased(format, totalBytes))
        return false;
    // An empty reason clears the last error and lets the file be created.
    m_strLastError = AIFFCreator::GetUnsupportedReason(m_AudioFormat);
    return m_strLastError.IsEmpty() &&
           m_AIFFCreator.CreateAIFF(m_strDestinationFilename, m_AudioFormat, totalBytes) == AIFFCreator::kSuccess;
}

bool AIFFEncoder::EncodeBufferBased(unsigned char* data, int bytes)
{
    return m_AIFFCreator.WritePCMData(data, bytes) == AIFFCreator::kSuccess;
}

bool AIFFEncoder::FinishBufferBased()
{
    return m_AIFFCreator.FinalizeAIFF() == AIFFCreator::kSuccess;
}
