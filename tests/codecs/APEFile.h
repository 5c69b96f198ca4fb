/*
 * Gives the APE tests a fixture that compresses PCM to a file in a temporary folder, decodes it
 * and compares the result. One compressor serves a whole test unless the test replaces it, so
 * several streams can follow one another through Start, Add and Finish.
 */
#pragma once

#include "codecs/ape/APECompress.h"
#include "codecs/ape/FileWriter.h"
#include "tests/support/Files.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace test
{

constexpr size_t kFrameBlocks = APE::GetBlocksPerFrame(APE::kLevelFast);
constexpr APE::WaveFormat kStereo{.channels = 2, .sampleRate = 44100, .bitsPerSample = 16};
const auto kLevels = testing::Values(APE::kLevelFast, APE::kLevelNormal, APE::kLevelHigh, APE::kLevelExtraHigh);

// A compressor and the file that it writes.
class APEFile : public testing::Test
{
protected:
    APE::Status Add(std::string_view pcm)
    {
        return m_pCompressor->AddData(reinterpret_cast<const uint8_t*>(pcm.data()), std::ssize(pcm));
    }

    // In portions that end inside samples. Answers the first failure.
    APE::Status Compress(std::string_view pcm, const APE::WaveFormat& format, int level, int64_t total)
    {
        // Not a multiple of a sample's or block's size: for 16-bit stereo, 10007 = 2501 * 4 + 3.
        constexpr size_t kPortion = 10007;
        APE::Status status = m_pCompressor->Start(m_strPath.c_str(), format, total, level);
        for (size_t offset = 0; offset < pcm.size() && status == APE::Status::Ok; offset += kPortion)
            status = Add(pcm.substr(offset, kPortion));
        // Finish runs only if all went well, so that its status can't hide an earlier failure.
        return status == APE::Status::Ok ? m_pCompressor->Finish() : status;
    }

    void ExpectRoundTrip(const std::string& pcm, uint16_t bits, uint16_t channels, int level)
    {
        const APE::WaveFormat format{.channels = channels, .sampleRate = 44100, .bitsPerSample = bits};
        ASSERT_EQ(Compress(pcm, format, level, std::ssize(pcm)), APE::Status::Ok);
        EXPECT_TRUE(DecodePcm(m_strPath, bits) == pcm) << channels << " channels, " << pcm.size() << " bytes";
    }

    TempFolder m_Folder;
    // The path needs m_Folder, so it is declared after it. The compressor comes last and is
    // destroyed first, while the folder still exists.
    std::string m_strPath = m_Folder / "out.ape";
    std::unique_ptr<APE::IAPECompress> m_pCompressor = APE::CreateIAPECompress();
};

} // namespace test
