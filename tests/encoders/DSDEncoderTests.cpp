#include "audio/ByteOrder.h"
#include "encoders/CDSDEncoderPlugin.h"
#include "tests/encoders/EncoderFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Process.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <numbers>

using namespace test;

namespace
{

constexpr size_t kAnalysisRate = 44100;
constexpr tWAVEFORMATEX kCompactDisc = MakeFormat(16, 2, 44100);

// Of a time in seconds and a channel.
using Waveform = std::function<double(double, int)>;

// At full scale: 1 kHz in the first channel, 2 kHz in the second, and so on.
double Tones(double time, int channel)
{
    return std::sin(2 * std::numbers::pi * 1000 * (channel + 1) * time);
}

// Three tenths of a second.
std::string Render(const tWAVEFORMATEX& format, const Waveform& waveform)
{
    const int bits = format.wBitsPerSample;
    std::string pcm;
    for (uint32_t frame = 0; frame < format.nSamplesPerSec * 3 / 10; ++frame)
    {
        for (int channel = 0; channel < format.nChannels; ++channel)
        {
            const double sample = waveform(static_cast<double>(frame) / format.nSamplesPerSec, channel);
            uint64_t word = std::bit_cast<uint64_t>(sample);
            if (format.wFormatTag == WAVE_FORMAT_PCM)
                word = std::llround(sample * (std::ldexp(1, bits - 1) - 1)) + (bits == 8 ? 128 : 0);
            else if (bits == 32)
                word = std::bit_cast<uint32_t>(static_cast<float>(sample));
            pcm.append(reinterpret_cast<const char*>(&word), bits / 8);
        }
    }
    return pcm;
}

struct Tone
{
    double amplitude;
    double decibelsAboveRest;
};

// Over the middle tenth of a second, which holds whole periods.
Tone Measure(const std::vector<double>& samples, int channels, int channel)
{
    constexpr size_t kLength = kAnalysisRate / 10;
    const auto sample = [&](size_t i) { return samples.at((kLength + i) * channels + channel); };
    const auto phasor = [&](size_t i) {
        return std::polar(1.0, 2 * std::numbers::pi * 1000 * (channel + 1) * static_cast<double>(i) / kAnalysisRate);
    };

    std::complex<double> tone;
    for (size_t i = 0; i < kLength; ++i)
        tone += sample(i) * std::conj(phasor(i)) * (2.0 / kLength);
    double rest = 0;
    for (size_t i = 0; i < kLength; ++i)
        rest += std::pow(sample(i) - (tone * phasor(i)).real(), 2) / kLength;
    return {std::abs(tone), 10 * std::log10(std::norm(tone) / 2 / rest)};
}

class DSDEncoder : public EncoderFixture<CDSDEncoderPlugin>
{
protected:
    // The audible band, as ffmpeg decodes it.
    std::vector<double> Decode() const
    {
        const std::string bytes = Output({"ffmpeg", "-v", "error", "-xerror", "-i", m_strPath, "-af",
                                          "aresample=44100:resampler=soxr:precision=28:osf=dbl", "-f", "f64le", "-"});
        std::vector<double> samples(bytes.size() / sizeof(double));
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        return samples;
    }

    void ExpectTones(const tWAVEFORMATEX& format, double decibels)
    {
        ASSERT_TRUE(Encode(format, Render(format, Tones)));
        const std::vector<double> samples = Decode();
        EXPECT_EQ(samples.size(), kAnalysisRate * 3 / 10 * format.nChannels);
        for (int channel = 0; channel < format.nChannels; ++channel)
        {
            const Tone tone = Measure(samples, format.nChannels, channel);
            EXPECT_NEAR(tone.amplitude, 0.5, 0.006);
            EXPECT_GE(tone.decibelsAboveRest, decibels);
        }
    }
};

} // namespace

TEST_F(DSDEncoder, TonesComeBackCleanApartAndAtHalfAmplitudeAtEveryRate)
{
    for (const int rate : {kDSD64Rate, kDSD128Rate, kDSD256Rate})
    {
        SCOPED_TRACE(rate);
        m_Encoder.SetInfo(L"Settings", KXString("SampleRate=" + std::to_string(rate)));
        ExpectTones(MakeFormat(24, 2, 44100), 110);
        EXPECT_EQ(Python("import mutagen, sys; print(mutagen.File(sys.argv[1]).info.sample_rate, end='')", {m_strPath}),
                  std::to_string(rate));
    }
}

TEST_F(DSDEncoder, TakesEverySampleTypeAtAnyRate)
{
    const std::pair<tWAVEFORMATEX, double> cases[] = {{MakeFormat(8, 1, 8000), 40},
                                                      {MakeFormat(16, 3, 48000), 90},
                                                      {MakeFormat(32, 6, 96000), 110},
                                                      {MakeFormat(32, 1, 352800, WAVE_FORMAT_IEEE_FLOAT), 110},
                                                      {MakeFormat(64, 1, 384010, WAVE_FORMAT_IEEE_FLOAT), 110}};
    for (const auto& [format, decibels] : cases)
    {
        SCOPED_TRACE(format.nSamplesPerSec);
        ExpectTones(format, decibels);
    }
}

TEST_F(DSDEncoder, WildFloatsDoNotPoisonWhatFollows)
{
    const tWAVEFORMATEX format = MakeFormat(64, 1, 44100, WAVE_FORMAT_IEEE_FLOAT);
    const double wild[] = {NAN, INFINITY, -INFINITY, 1e300, 40};
    const auto waveform = [&](double time, int) { return time < 0.05 ? wild[int(time * 100)] : Tones(time, 0); };
    ASSERT_TRUE(Encode(format, Render(format, waveform)));
    const std::vector<double> samples = Decode();
    EXPECT_NEAR(samples[kAnalysisRate * 5 / 1000], 0, 0.001);
    EXPECT_NEAR(samples[kAnalysisRate * 45 / 1000], 0.575, 0.001);
    EXPECT_GE(Measure(samples, 1, 0).decibelsAboveRest, 110);
}

TEST_F(DSDEncoder, TheHeaderCountsSamplesAndTheLastBlockIsPadded)
{
    const uint32_t channelTypes[] = {0, 1, 2, 3, 5, 6, 7};
    for (uint16_t channels = 1; channels <= 6; ++channels)
    {
        // 600 frames make 4800 bytes for each channel; the odd byte is dropped.
        ASSERT_TRUE(Encode(MakeFormat(16, channels, 44100), std::string(600 * 2 * channels + 1, 0)));
        const std::string file = ReadFile(m_strPath);
        ASSERT_EQ(file.size(), 92u + 2 * 4096 * channels);
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
        const auto field = [&](size_t offset) { return LoadLittleEndian<uint32_t>(bytes + offset); };
        EXPECT_EQ(field(12), file.size());
        EXPECT_EQ(field(48), channelTypes[channels]);
        EXPECT_EQ(field(64), 4800u * 8);
        EXPECT_EQ(field(84), file.size() - 80);
        for (size_t slot = 92 + 4096 * channels; slot < file.size(); slot += 4096)
            EXPECT_EQ(file.substr(slot, 4096).find_last_not_of('\0'), 4800u - 4096 - 1);
    }
}

TEST_F(DSDEncoder, ARefusalLeavesTheDestinationAlone)
{
    WriteFile(m_strPath, "precious");
    for (const tWAVEFORMATEX& format : {MakeFormat(16, 7, 44100), MakeFormat(16, 0, 44100), MakeFormat(16, 2, 0),
                                        MakeFormat(0, 2, 44100), MakeFormat(64, 2, 44100), MakeFormat(8, 2, 8000, 6)})
        EXPECT_FALSE(m_Encoder.StartBufferBased(&format, -1));
    m_Encoder.SetSettingInt(CDSDEncoderPlugin::kSettingSampleRate, 0);
    EXPECT_FALSE(m_Encoder.StartBufferBased(&kCompactDisc, -1));
    EXPECT_FALSE(Feed("four"));
    EXPECT_FALSE(m_Encoder.FinishBufferBased());
    EXPECT_EQ(ReadFile(m_strPath), "precious");

    m_Encoder.SetInfo(L"Settings", L"SampleRate=22579200");
    EXPECT_EQ(m_Encoder.GetSettingInt(CDSDEncoderPlugin::kSettingSampleRate), kDSD64Rate);
}

TEST_F(DSDEncoder, AFailedWriteFailsTheRestOfTheRun)
{
    const std::string pcm = Render(kCompactDisc, Tones);
    ASSERT_TRUE(m_Encoder.StartBufferBased(&kCompactDisc, -1));
    {
        const FileSizeLimit limit(10000);
        EXPECT_FALSE(Feed(pcm));
    }
    EXPECT_FALSE(Feed(pcm));
    EXPECT_FALSE(m_Encoder.FinishBufferBased());

    ASSERT_TRUE(Encode(kCompactDisc, pcm));
    {
        const FileSizeLimit limit(ReadFile(m_strPath).size() - 1);
        EXPECT_FALSE(Encode(kCompactDisc, pcm));
    }
    const FileSizeLimit limit(50);
    EXPECT_FALSE(m_Encoder.StartBufferBased(&kCompactDisc, -1));
    EXPECT_FALSE(Exists(m_strPath));
}
