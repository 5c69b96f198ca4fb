#include "tests/encoders/PluginTest.h"

using namespace test;

namespace
{

using AppleLossless = PluginTest;

} // namespace

TEST_F(AppleLossless, TwentyBitsComeInThreeBytesAndACutFrameIsDropped)
{
    const PcmFormat format{.bits = 20};
    for (const size_t frames : {8192, 10'000})
    {
        const std::string pcm = MakePcm(format, frames);
        ASSERT_TRUE(EncodeAll(*Create(ENCODER_INDEX_ALAC), format, pcm + "cut"));
        EXPECT_TRUE(DecodePcm(m_strOutput, format) == pcm);
    }
}

TEST_F(AppleLossless, OtherProgramsAgreeOnLengthAndFormat)
{
    const auto describe = [this](const PcmFormat& format, size_t frames) {
        const Encoder encoder = Create(ENCODER_INDEX_ALAC);
        EXPECT_TRUE(EncodeAll(*encoder, format, MakePcm(format, frames)));
        EXPECT_FALSE(encoder->FinishBufferBased());
        return Python("import mutagen.mp4, sys; info = mutagen.mp4.MP4(sys.argv[1]).info\n"
                      "print(info.codec, info.length, info.sample_rate, info.bits_per_sample, info.channels, end='')",
                      {m_strOutput});
    };
    EXPECT_EQ(describe({}, 0), "alac 0.0 44100 16 2");
    EXPECT_EQ(describe({24, 8, 96000}, 24'000), "alac 0.25 96000 24 8");
    EXPECT_EQ(Probe(m_strOutput, "duration"), "0.250000");
}
