/*
 * Runs generated PCM through ALACEncoder and an independent decoder and expects the same bytes
 * back, then checks compression ratios, byte counts, refusals and the fitting of predictors.
 * Stream does the work: Start comes first, AddPacket takes at most one packet of PCM at a time,
 * and Compress runs the whole sequence. Decode then wraps the collected packets in a file for the
 * decoder.
 */
#include "audio/ByteOrder.h"
#include "codecs/alac/ALACEncoder.h"
#include "codecs/alac/Analysis.h"
#include "tests/support/Files.h"
#include "tests/support/Signals.h"

#include <bit>
#include <gtest/gtest.h>

using namespace test;
using Status = ALACEncoder::Status;

namespace
{

constexpr size_t kPacketFrames = ALACSpecificConfig::kFrameLength;

template <typename T>
std::string BigEndian(T value)
{
    // Built from a range, the string keeps the zero bytes that a C string would end at.
    uint8_t bytes[sizeof value];
    StoreBigEndian(bytes, value);
    return {bytes, bytes + sizeof value};
}

// The 64-bit size counts the body alone, without the twelve bytes of type and size before it.
std::string Chunk(const char* type, const std::string& body)
{
    return type + BigEndian<uint64_t>(body.size()) + body;
}

// Compresses PCM, and wraps the packets in a Core Audio file, the simplest container that decoders read.
class Stream
{
public:
    // Samples take whole bytes: 20 bits round up to 3, so a stereo frame has 6.
    Stream(int bits, uint32_t channels)
        : m_Input{.bytesPerFrame = (bits + 7) / 8 * channels},
          m_Output{.sampleRate = 44100, .formatFlags = ALACEncoder::GetDepthFlags(bits), .channelsPerFrame = channels}
    {}

    Status Start() { return m_Encoder.InitializeEncoder(m_Output); }

    Status AddPacket(std::string_view pcm)
    {
        std::vector<uint8_t> packet(m_Encoder.GetMaxPacketBytes());
        // Goes in as the size of the PCM and comes back as the size of the packet.
        auto bytes = static_cast<int32_t>(pcm.size());
        const Status status =
            m_Encoder.Encode(m_Input, m_Output, reinterpret_cast<const uint8_t*>(pcm.data()), packet.data(), &bytes);
        if (status == Status::Ok)
            m_aryPackets.emplace_back(packet.begin(), packet.begin() + bytes);
        return status;
    }

    // Returns void because ASSERT_EQ needs that. A failed assertion leaves only this method, and
    // the calling test goes on.
    void Compress(std::string_view pcm)
    {
        ASSERT_EQ(Start(), Status::Ok);
        m_nFrames = pcm.size() / m_Input.bytesPerFrame;
        const size_t packetBytes = kPacketFrames * m_Input.bytesPerFrame;
        // The last packet may be short, as substr stops at the end of the PCM.
        for (size_t offset = 0; offset < pcm.size(); offset += packetBytes)
            ASSERT_EQ(AddPacket(pcm.substr(offset, packetBytes)), Status::Ok);
        m_Encoder.Finish();
    }

    std::string Decode(int bits) const
    {
        const TempFolder folder;
        WriteFile(folder / "out.caf", MakeFile());
        return DecodePcm(folder / "out.caf", bits);
    }

    AudioFormatDescription m_Input;
    AudioFormatDescription m_Output;
    ALACEncoder m_Encoder;
    std::vector<std::string> m_aryPackets;

private:
    std::string MakeFile() const
    {
        // The sample rate is stored as the bits of a 64-bit float. The two zeros among the fields
        // are the bytes per packet, which vary, and the bits per channel, which a compressed
        // format leaves open.
        std::string description = BigEndian(std::bit_cast<uint64_t>(m_Output.sampleRate)) + "alac";
        for (const uint32_t field : {m_Output.formatFlags, 0u, uint32_t{kPacketFrames}, m_Output.channelsPerFrame, 0u})
            description += BigEndian(field);

        // The third number fills two 32-bit fields at once: its upper half, zero here, is the
        // priming frames and its lower half the frames that pad the last packet. With packets of
        // 4096 frames, a stream of 5000 has two packets and 3192 frames of padding.
        std::string table = BigEndian<uint64_t>(m_aryPackets.size()) + BigEndian<uint64_t>(m_nFrames) +
                            BigEndian<uint64_t>(m_aryPackets.size() * kPacketFrames - m_nFrames);
        // The data chunk starts with a 32-bit edit count, ahead of the packets.
        std::string data = BigEndian<uint32_t>(0);
        for (const std::string& packet : m_aryPackets)
        {
            // Packet sizes are stored in groups of seven bits, the highest first, and the top bit
            // says that another byte follows. A size of 300 becomes 80 82 2C, as 300 is 2 * 128 +
            // 44. Three groups reach up to 2097151 bytes.
            for (const int shift : {14, 7, 0})
                table += static_cast<char>((packet.size() >> shift & 0x7F) | (shift > 0 ? 0x80 : 0));
            data += packet;
        }

        // Has to be read after the packets are encoded, since it holds the size of the largest.
        ALACSpecificConfig config;
        m_Encoder.GetConfig(config);
        return "caff" + BigEndian<uint32_t>(1 << 16) + Chunk("desc", description) +
               Chunk("kuki", {reinterpret_cast<const char*>(&config), sizeof config}) + Chunk("pakt", table) +
               Chunk("data", data);
    }

    size_t m_nFrames = 0;
};

// ffmpeg delivers the speakers in WAVE's order.
std::string ToWaveOrder(const std::string& pcm, size_t sampleBytes, size_t channels)
{
    // Row c is for c channels, and its digit i is the place in the WAVE frame of the encoder's
    // channel i. With three channels, "201" sends the first to the end: sample 4 is channel 1 of
    // frame 1 and lands at 3 + 0 = 3.
    const std::string waveIndexes[] = {"", "0", "01", "201", "2013", "20134", "201453", "2014563", "26701453"};
    std::string result = pcm;
    for (size_t sample = 0; sample < pcm.size() / sampleBytes; ++sample)
    {
        const size_t target = sample / channels * channels + (waveIndexes[channels][sample % channels] - '0');
        pcm.copy(&result[target * sampleBytes], sampleBytes, sample * sampleBytes);
    }
    return result;
}

void ExpectRoundTrip(const std::string& pcm, int bits, int channels)
{
    Stream stream(bits, channels);
    stream.Compress(pcm);
    // EXPECT_TRUE on the comparison keeps megabytes of PCM out of a failure message.
    EXPECT_TRUE(stream.Decode(bits) == ToWaveOrder(pcm, (bits + 7) / 8, channels))
        << channels << " channels, " << pcm.size() << " bytes";
}

using ALACDepth = testing::TestWithParam<int>;

} // namespace

TEST_P(ALACDepth, EverySignalComesBackInEveryLayout)
{
    for (int channels = 1; channels <= 8; ++channels)
    {
        std::string pcm;
        // Whole packets for each signal, so that no packet mixes two of them. The 1000 frames
        // added below end the stream with a short one.
        for (const Signal signal : kSignals)
            pcm += MakePcm(signal, GetParam(), channels, channels <= 2 ? 2 * kPacketFrames : kPacketFrames);
        ExpectRoundTrip(pcm + MakePcm(Signal::Music, GetParam(), channels, 1000), GetParam(), channels);
    }
}

TEST_P(ALACDepth, LengthsAroundTheOrderAndThePacketComeBack)
{
    for (const size_t frames : {1, 5, 18, 4095, 4096, 4097})
        ExpectRoundTrip(MakePcm(Signal::Quiet, GetParam(), 3, frames), GetParam(), 3);
}

INSTANTIATE_TEST_SUITE_P(, ALACDepth, testing::Values(16, 20, 24, 32), testing::PrintToStringParamName());

TEST(ALAC, ReallyCompresses)
{
    // Each ratio is an upper bound on compressed bytes over PCM bytes. Noise may grow, but by less
    // than a thousandth.
    const struct
    {
        Signal signal;
        int bits;
        double ratio;
    } cases[] = {{Signal::Music, 16, 0.40}, {Signal::Music, 24, 0.60},    {Signal::IdenticalChannels, 16, 0.10},
                 {Signal::Quiet, 24, 0.37}, {Signal::Silence, 24, 0.002}, {Signal::Noise, 16, 1.001}};
    for (const auto& [signal, bits, ratio] : cases)
    {
        const std::string pcm = MakePcm(signal, bits, 2, 4 * kPacketFrames);
        Stream stream(bits, 2);
        stream.Compress(pcm);
        EXPECT_LT(static_cast<double>(stream.m_Encoder.GetTotalBytesGenerated()) / pcm.size(), ratio);
    }
}

TEST(ALAC, CountsBytesAndKnowsItsLargestPacket)
{
    // One full packet and one of ten frames, so the first has to be the largest.
    Stream stream(16, 1);
    stream.Compress(MakePcm(Signal::Noise, 16, 1, kPacketFrames + 10));
    ALACSpecificConfig config;
    stream.m_Encoder.GetConfig(config);
    EXPECT_EQ(config.maxFrameBytes, stream.m_aryPackets[0].size());
    EXPECT_EQ(stream.m_Encoder.GetTotalBytesGenerated(), stream.m_aryPackets[0].size() + stream.m_aryPackets[1].size());
}

TEST(ALAC, StoresThePatternThatDecodersReadDifferentlyVerbatim)
{
    // After silence, a sample of 32768 is a residual of 32768 right after a run.
    std::string pcm = MakePcm(Signal::Silence, 20, 2, kPacketFrames);
    // A 20-bit sample sits in the upper bits of three little-endian bytes: 00 00 08 is 0x080000,
    // and without its four low bits 0x8000, or 32768.
    pcm[pcm.size() - 1] = 0x08;
    Stream stream(20, 2);
    stream.Compress(pcm);
    // Two samples of 20 bits take 5 bytes a frame, so only a packet that stores them uncompressed
    // behind a header is larger than this.
    EXPECT_GT(stream.m_aryPackets[0].size(), kPacketFrames * 2 * 20 / 8);
    EXPECT_TRUE(stream.Decode(20) == pcm);
}

TEST(ALAC, RefusesWhatItCannotCode)
{
    for (const auto& [bits, channels] : {std::pair{8, 2}, {28, 2}, {0, 2}, {16, 0}, {16, 9}})
        EXPECT_EQ(Stream(bits, channels).Start(), Status::BadFormat) << bits << " " << channels;

    // A mono frame of 20 bits has 3 bytes: "abc" is one whole frame and fails only for want of
    // Start, "ab" is none, and the long string is one frame more than a packet holds.
    Stream stream(20, 1);
    EXPECT_EQ(stream.AddPacket("abc"), Status::NotInitialized);
    ASSERT_EQ(stream.Start(), Status::Ok);
    EXPECT_EQ(stream.AddPacket("ab"), Status::BadLength);
    EXPECT_EQ(stream.AddPacket(std::string(3 * (kPacketFrames + 1), 0)), Status::BadLength);
    // Four bytes are two whole frames of this size, so what is refused is its mismatch with the 20
    // bits of the output.
    stream.m_Input.bytesPerFrame = 2;
    EXPECT_EQ(stream.AddPacket("abcd"), Status::BadFormat);
    stream.m_Output.sampleRate = 0;
    EXPECT_EQ(stream.Start(), Status::BadFormat);
}

TEST(ALAC, FitsTheSamePredictorWithWideVectorsAsWithNarrow)
{
    for (const Signal signal : kSignals)
    {
        for (const size_t frames : {size_t{2}, size_t{17}, size_t{1000}, kPacketFrames})
        {
            std::vector<int32_t> samples(frames);
            const std::string pcm = MakePcm(signal, 16, 1, frames);
            for (size_t i = 0; i < frames; ++i)
                samples[i] =
                    static_cast<int16_t>(LoadLittleEndian<uint16_t>(reinterpret_cast<const uint8_t*>(&pcm[2 * i])));

            // Both widths have to agree to the last coefficient, or the stream would depend on the
            // processor that encoded it.
            const alac::Predictor narrow = alac::FitPredictor(samples, 17, codecs::VectorWidth::Narrow);
            const alac::Predictor widest = alac::FitPredictor(samples, 17, codecs::GetWidestVectors());
            EXPECT_EQ(narrow.order, widest.order);
            EXPECT_EQ(narrow.shift, widest.shift);
            EXPECT_EQ(narrow.coefficients, widest.coefficients) << frames;
        }
    }
}
