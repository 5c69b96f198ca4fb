/*
 * Gives tests of a single encoder class a ready object and a temporary folder to write in. Encode
 * runs start, portions and finish in that order and stops at the first failure; Feed hands over
 * one portion.
 */
#pragma once

#include "encoders/KXEncoderBase.h"
#include "tests/support/Files.h"
#include "tests/support/Host.h"

#include <gtest/gtest.h>

namespace test
{

// Derives the frame size and byte rate: 24 bits and 6 channels at 48000 Hz give 18 and 864000.
constexpr tWAVEFORMATEX MakeFormat(uint16_t bits, uint16_t channels, uint32_t rate, uint16_t tag = WAVE_FORMAT_PCM)
{
    const auto frameBytes = static_cast<uint16_t>(bits / 8 * channels);
    return {tag, channels, rate, rate * frameBytes, frameBytes, bits, 0};
}

// An encoder with its default settings and a destination in an empty folder.
template <class Encoder>
class EncoderFixture : public testing::Test
{
protected:
    EncoderFixture()
    {
        m_Encoder.SetInfo(L"Settings", L"");
        m_Encoder.SetInfo(L"Destination Filename", KXString(m_Folder / "sortie é"));
    }

    bool Feed(std::string pcm)
    {
        return m_Encoder.EncodeBufferBased(reinterpret_cast<unsigned char*>(pcm.data()), static_cast<int>(pcm.size()));
    }

    // A whole run, in portions that end inside samples.
    bool Encode(const tWAVEFORMATEX& format, const std::string& pcm, int64_t totalBytes = -1)
    {
        constexpr size_t kPortion = 10007;
        bool succeeded = m_Encoder.StartBufferBased(&format, totalBytes);
        for (size_t offset = 0; succeeded && offset < pcm.size(); offset += kPortion)
            succeeded = Feed(pcm.substr(offset, kPortion));
        return succeeded && m_Encoder.FinishBufferBased();
    }

    Host m_Host;
    TempFolder m_Folder;
    Encoder m_Encoder{nullptr};
    // Built from the folder and the encoder's extension, so it must stay declared after both.
    std::string m_strPath = m_Folder / ("sortie é." + m_Encoder.GetExtensionWithoutDot().ToUTF8());
};

} // namespace test
