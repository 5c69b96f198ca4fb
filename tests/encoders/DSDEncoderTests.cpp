/*
 * Feeds the DSD encoder synthetic signals and judges the files it leaves. Render turns a waveform
 * into interleaved PCM, the encoder writes a file, Decode brings it back through ffmpeg as doubles
 * at 44100 Hz, and Measure or MeasureWorstBurst yields a level in decibels to hold against a
 * limit. The measuring functions count in samples at that one rate, so the input rate never enters
 * them. Further tests look at header bytes, thread counts, refusals and failed writes. The
 * fixture's encoder serves several runs, so settings made in a test last through its later ones.
 */
#include "audio/ByteOrder.h"
#include "core/threads/UsableProcessors.h"
#include "encoders/writers/CDSDEncoder.h"
#include "tests/encoders/PluginTest.h"
#include "tests/encoders/Processors.h"
#include "tests/support/FileSizeLimit.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>

using namespace test;

namespace
{

constexpr size_t kAnalysisRate = 44100;
constexpr PcmFormat kCompactDisc;

// Of a time in seconds and a channel.
using Waveform = std::function<double(double, int)>;

// At full scale: 1 kHz in the first channel, 2 kHz in the second, and so on.
double Tones(double time, int channel)
{
    return std::sin(2 * std::numbers::pi * 1000 * (channel + 1) * time);
}

// Interleaves the channels frame by frame. Integer samples are scaled by the largest positive
// value, 8388607 for 24 bits, so that full scale fits in either direction; 8-bit samples are
// unsigned and get 128 added. Floats go in unscaled, which lets a waveform exceed 1 or be NaN.
std::string Render(const PcmFormat& format, const Waveform& waveform, double seconds = 0.3)
{
    const int bits = format.bits;
    std::string pcm;
    for (uint32_t frame = 0; frame < std::lround(format.rate * seconds); ++frame)
    {
        for (int channel = 0; channel < format.channels; ++channel)
        {
            const double sample = waveform(static_cast<double>(frame) / format.rate, channel);
            uint64_t word = std::bit_cast<uint64_t>(sample);
            if (!format.floating)
                word = std::llround(sample * (std::ldexp(1, bits - 1) - 1)) + (bits == 8 ? 128 : 0);
            else if (bits == 32)
                word = std::bit_cast<uint32_t>(static_cast<float>(sample));
            // Takes the low bytes of the word, which come first only on a little-endian host. A
            // negative sample keeps its two's complement form.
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
    // 4410 samples, read from index 4410 on, thus from 0.1 s to 0.2 s. They hold 100 periods of
    // the first channel's 1 kHz and 200 of the second's, so the tone and what is left separate
    // exactly.
    constexpr size_t kLength = kAnalysisRate / 10;
    const auto sample = [&](size_t i) { return samples.at((kLength + i) * channels + channel); };
    const auto phasor = [&](size_t i) {
        return std::polar(1.0, 2 * std::numbers::pi * 1000 * (channel + 1) * static_cast<double>(i) / kAnalysisRate);
    };

    // Correlating with the conjugate phasor gives amplitude and phase together, so a delay in the
    // encoder or decoder does not spoil the result. The factor 2 / kLength turns the sum into a
    // peak amplitude.
    std::complex<double> tone;
    for (size_t i = 0; i < kLength; ++i)
        tone += sample(i) * std::conj(phasor(i)) * (2.0 / kLength);
    double rest = 0;
    for (size_t i = 0; i < kLength; ++i)
        rest += std::pow(sample(i) - (tone * phasor(i)).real(), 2) / kLength;
    // A sine has half its squared amplitude as power: 0.5 gives 0.125, and 110 dB then means that
    // 1.25e-12 is left besides the tone.
    return {std::abs(tone), 10 * std::log10(std::norm(tone) / 2 / rest)};
}

// Of a signal that repeats every so many samples at the analysis rate: how far above the signal's power, in decibels,
// the loudest 2 ms of what is left besides its harmonics rise. A modulator that overloads bursts into the audible band.
double MeasureWorstBurst(const std::vector<double>& samples, int channels, int channel, size_t period)
{
    constexpr size_t kWindow = kAnalysisRate / 500;
    const size_t first = kAnalysisRate / 10;
    // Skips a tenth of a second at both ends and cuts the rest to whole periods. For 1.2 s and a
    // period of 44 that is 52920 - 8820 = 44100, cut to 1002 * 44 = 44088.
    const size_t length = (samples.size() / channels - 2 * first) / period * period;
    std::vector<double> rest(length);
    for (size_t i = 0; i < length; ++i)
        rest[i] = samples.at((first + i) * channels + channel);

    // Over whole periods the harmonics are orthogonal, so each is taken away on its own.
    double power = 0;
    // Harmonic 0 is the constant part. It has to count as signal, because a held level has next to
    // no power elsewhere and the ratio at the end would lose its meaning.
    for (size_t harmonic = 0; harmonic < period / 2; ++harmonic)
    {
        const double step = 2 * std::numbers::pi * static_cast<double>(harmonic) / static_cast<double>(period);
        std::complex<double> part;
        for (size_t i = 0; i < length; ++i)
            part += rest[i] * std::polar(1.0, -step * static_cast<double>(i));
        // A real tone splits its amplitude between a positive and a negative frequency, hence the
        // 2; the constant part has no such twin.
        part *= (harmonic == 0 ? 1.0 : 2.0) / static_cast<double>(length);
        power += harmonic == 0 ? std::norm(part) : std::norm(part) / 2;
        for (size_t i = 0; i < length; ++i)
            rest[i] -= (part * std::polar(1.0, step * static_cast<double>(i))).real();
    }

    double loudest = 0;
    for (size_t start = 0; start + kWindow <= length; start += kWindow / 2)
    {
        double window = 0;
        for (size_t i = start; i < start + kWindow; ++i)
            window += rest[i] * rest[i] / kWindow;
        loudest = std::max(loudest, window);
    }
    return 10 * std::log10(loudest / power);
}

class DSDEncoder : public PluginTest
{
protected:
    // The audible band, as ffmpeg decodes it.
    std::vector<double> Decode() const
    {
        const std::string bytes = Output({"ffmpeg", "-v", "error", "-xerror", "-i", m_strOutput, "-af",
                                          "aresample=44100:resampler=soxr:precision=28:osf=dbl", "-f", "f64le", "-"});
        std::vector<double> samples(bytes.size() / sizeof(double));
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        return samples;
    }

    void ExpectTones(const PcmFormat& format, double decibels)
    {
        ASSERT_TRUE(EncodeAll(*m_pEncoder, format, Render(format, Tones)));
        const std::vector<double> samples = Decode();
        // 0.3 s come to 13230 samples for each channel whatever the input rate, so lost or surplus
        // audio shows here.
        EXPECT_EQ(samples.size(), kAnalysisRate * 3 / 10 * format.channels);
        for (int channel = 0; channel < format.channels; ++channel)
        {
            const Tone tone = Measure(samples, format.channels, channel);
            EXPECT_NEAR(tone.amplitude, 0.5, 0.006);
            EXPECT_GE(tone.decibelsAboveRest, decibels);
        }
    }

    Encoder m_pEncoder = Create(ENCODER_INDEX_DSD);
};

} // namespace

TEST_F(DSDEncoder, TonesComeBackCleanApartAndAtHalfAmplitudeAtEveryRate)
{
    for (const int rate : {kDSD64Rate, kDSD128Rate, kDSD256Rate})
    {
        SCOPED_TRACE(rate);
        m_pEncoder->SetInfo(L"Settings", KXString("SampleRate=" + std::to_string(rate)));
        ExpectTones({24, 2, 44100}, 110);
        // The decoded audio has the same rate in each round, so the rate that was really used is
        // read from the file's header.
        EXPECT_EQ(
            Python("import mutagen, sys; print(mutagen.File(sys.argv[1]).info.sample_rate, end='')", {m_strOutput}),
            std::to_string(rate));
    }
}

TEST_F(DSDEncoder, OnOneProcessorTheCallersThreadDoesItAll)
{
    const PinnedToOneProcessor pin;
    ExpectTones({24, 2, 44100}, 110);
    ExpectTones({24, 5, 44100}, 110);
}

// As a signal would leave it: the blocks written so far, and no thread of the encoder.
TEST_F(DSDEncoder, AnEndWithoutFinishKeepsTheBlocksWrittenAndEndsTheWorkers)
{
    const PcmFormat format{16, 6, 44100};
    const std::string pcm = Render(format, Tones);
    size_t sizes[2] = {};
    for (const bool pinned : {true, false})
    {
        // The pin lives for one round only, so the second runs on the usual processors. It must be
        // in place before the processors are counted.
        const std::optional<PinnedToOneProcessor> pin =
            pinned ? std::optional<PinnedToOneProcessor>(std::in_place) : std::nullopt;
        const int usable = GetUsableProcessorCount();
        const size_t threads = CountThreads();
        Encoder encoder = Create(ENCODER_INDEX_DSD);
        ASSERT_TRUE(Start(*encoder, format));
        ASSERT_TRUE(Feed(*encoder, pcm));
        // One worker for each pair of channels, as far as the processors go.
        EXPECT_EQ(CountThreads(), threads + (usable > 1 ? std::min(usable, 3) : 0)) << pinned;
        encoder.reset();
        EXPECT_EQ(CountThreads(), threads);
        sizes[pinned] = ReadFile(m_strOutput).size();
    }
    // A channel gets 8 bytes for each frame, so 13230 frames make 105840 bytes or 25 whole blocks
    // of 4096. More than ten of them for each channel must be on disk behind the 92 header bytes.
    EXPECT_GT(sizes[0], 92 + 6 * 4096 * 10);
    EXPECT_EQ(sizes[0], sizes[1]);
}

TEST_F(DSDEncoder, TakesEverySampleTypeAtAnyRate)
{
    // The limits follow the input: rounding to 8 bits leaves noise about 50 dB below a full-scale
    // tone, and rounding to 16 bits about 98 dB. The wider types must reach the encoder's own
    // limit.
    const std::pair<PcmFormat, double> cases[] = {{{8, 1, 8000}, 40},
                                                  {{16, 3, 48000}, 90},
                                                  {{32, 6, 96000}, 110},
                                                  {{32, 1, 352800, /*floating=*/true}, 110},
                                                  {{64, 1, 384010, /*floating=*/true}, 110}};
    for (const auto& [format, decibels] : cases)
    {
        SCOPED_TRACE(format.rate);
        ExpectTones(format, decibels);
    }
}

TEST_F(DSDEncoder, WildFloatsDoNotPoisonWhatFollows)
{
    const PcmFormat format = {64, 1, 44100, /*floating=*/true};
    const double wild[] = {NAN, INFINITY, -INFINITY, 1e300, 40};
    // Holds each wild value for 10 ms: at 0.045 s the index is int(4.5) = 4, which picks 40. From
    // 0.05 s on the plain tone follows.
    const auto waveform = [&](double time, int) { return time < 0.05 ? wild[int(time * 100)] : Tones(time, 0); };
    ASSERT_TRUE(EncodeAll(*m_pEncoder, format, Render(format, waveform)));
    const std::vector<double> samples = Decode();
    EXPECT_NEAR(samples[kAnalysisRate * 5 / 1000], 0, 0.001);
    // Above full scale what is left is bent below 1.04 times it.
    EXPECT_NEAR(samples[kAnalysisRate * 45 / 1000], 0.52, 0.001);
    // Measure starts at 0.1 s, 50 ms after the last wild value, so a filter or modulator that
    // still held a NaN or an infinity would show.
    EXPECT_GE(Measure(samples, 1, 0).decibelsAboveRest, 110);
}

TEST_F(DSDEncoder, EveryAcceptedLevelGivesAStableStream)
{
    // Repeating every 44 samples: the most a float may bring, held, and as a tone, and a square wave at full scale,
    // whose ringing after resampling goes beyond it.
    constexpr double kPeriod = 44.0 / kAnalysisRate;
    const auto tone = [](double time, int) { return 1.15 * std::sin(2 * std::numbers::pi * time / kPeriod); };
    // Rounding gets the frame number back from the time, where a cast could land one too low. 22
    // samples at 1 and 22 at -1 fill the period that MeasureWorstBurst is told.
    const auto square = [](double time, int) { return std::lround(time * kAnalysisRate) % 44 < 22 ? 1.0 : -1.0; };
    const auto held = [](double, int) { return 1.15; };
    const std::pair<PcmFormat, Waveform> cases[] = {
        {{32, 2, 44100, /*floating=*/true}, held}, {{32, 2, 44100, /*floating=*/true}, tone}, {{16, 2, 44100}, square}};
    for (const int rate : {kDSD64Rate, kDSD128Rate, kDSD256Rate})
    {
        m_pEncoder->SetInfo(L"Settings", KXString("SampleRate=" + std::to_string(rate)));
        for (size_t kind = 0; kind < std::size(cases); ++kind)
        {
            const auto& [format, waveform] = cases[kind];
            ASSERT_TRUE(EncodeAll(*m_pEncoder, format, Render(format, waveform, 1.2)));
            const std::vector<double> samples = Decode();
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_LT(MeasureWorstBurst(samples, 2, channel, 44), -90) << rate << " " << kind << " " << channel;
        }
    }
}

TEST_F(DSDEncoder, TheHeaderCountsSamplesAndTheLastBlockIsPadded)
{
    // Indexed by the channel count, so the first entry is never read. The code 4 is skipped: four
    // channels are written as 5.
    const uint32_t channelTypes[] = {0, 1, 2, 3, 5, 6, 7};
    for (int channels = 1; channels <= 6; ++channels)
    {
        // 600 frames make 4800 bytes for each channel; the odd byte is dropped.
        ASSERT_TRUE(EncodeAll(*m_pEncoder, {16, channels, 44100}, std::string(600 * 2 * channels + 1, 0)));
        const std::string file = ReadFile(m_strOutput);
        ASSERT_EQ(file.size(), 92u + 2 * 4096 * channels);
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
        const auto field = [&](size_t offset) { return LoadLittleEndian<uint32_t>(bytes + offset); };
        EXPECT_EQ(field(12), file.size());
        EXPECT_EQ(field(48), channelTypes[channels]);
        EXPECT_EQ(field(64), 4800u * 8);
        EXPECT_EQ(field(84), file.size() - 80);
        // Walks over the second block of each channel. It carries 4800 - 4096 = 704 bytes of
        // signal, so the last byte that is not zero has index 703; even silence sets bits there.
        for (size_t slot = 92 + 4096 * channels; slot < file.size(); slot += 4096)
            EXPECT_EQ(file.substr(slot, 4096).find_last_not_of('\0'), 4800u - 4096 - 1);
    }
}

TEST_F(DSDEncoder, ARefusalLeavesTheDestinationAlone)
{
    constexpr const char* kSampleTypes = "DSD takes integer samples of up to 32 bits and floats of 32 or 64 bits";
    constexpr const char* kChannels = "DSD takes 1 to 6 channels";
    constexpr const char* kRates = "DSD takes no input below 100 Hz";
    const std::pair<PcmFormat, const char*> cases[] = {
        {{.channels = 7}, kChannels},
        {{.channels = 0}, kChannels},
        {{.rate = 0}, kRates},
        {{.rate = 99}, kRates},
        {{.bits = 0}, kSampleTypes},
        {{.bits = 64}, kSampleTypes},
        {{.bits = 16, .floating = true}, kSampleTypes},
        {{.rate = 100}, ""},
    };
    for (const auto& [format, reason] : cases)
    {
        WriteFile(m_strOutput, "precious");
        EXPECT_EQ(Start(*m_pEncoder, format), !*reason) << format;
        EXPECT_EQ(Info(*m_pEncoder, L"Last Error"), reason) << format;
        EXPECT_EQ(ReadFile(m_strOutput) == "precious", !!*reason) << format;
    }
    // Eight bits a sample would pass as PCM, so the format tag has to cause this refusal.
    const tWAVEFORMATEX muLaw = {WAVE_FORMAT_MULAW, 2, 8000, 16000, 2, 8, 0};
    EXPECT_FALSE(m_pEncoder->StartBufferBased(&muLaw, -1));
    EXPECT_EQ(Info(*m_pEncoder, L"Last Error"), kSampleTypes);
    WriteFile(m_strOutput, "precious");

    // Without settings there is no rate.
    m_pEncoder = CreateBare(ENCODER_INDEX_DSD);
    m_pEncoder->SetInfo(L"Add Output Extension", L"0");
    m_pEncoder->SetInfo(L"Destination Filename", KXString(m_strOutput));
    EXPECT_FALSE(Start(*m_pEncoder));
    EXPECT_FALSE(Feed(*m_pEncoder, "four"));
    EXPECT_FALSE(m_pEncoder->FinishBufferBased());
    EXPECT_EQ(ReadFile(m_strOutput), "precious");

    m_pEncoder->SetInfo(L"Settings", L"SampleRate=22579200");
    EXPECT_EQ(Info(*m_pEncoder, L"Settings"), "SampleRate=2822400");
}

TEST_F(DSDEncoder, AFailedWriteFailsTheRestOfTheRun)
{
    const std::string pcm = Render(kCompactDisc, Tones);
    ASSERT_TRUE(Start(*m_pEncoder));
    {
        const FileSizeLimit limit(10000);
        EXPECT_FALSE(Feed(*m_pEncoder, pcm));
    }
    // The limit is gone by now, but the run stays failed: going on would leave a gap in the file.
    EXPECT_FALSE(Feed(*m_pEncoder, pcm));
    EXPECT_FALSE(m_pEncoder->FinishBufferBased());

    ASSERT_TRUE(EncodeAll(*m_pEncoder, kCompactDisc, pcm));
    {
        const FileSizeLimit limit(ReadFile(m_strOutput).size() - 1);
        EXPECT_FALSE(EncodeAll(*m_pEncoder, kCompactDisc, pcm));
    }
    // Less than the 92 bytes of the header, so the start itself fails and must leave no file
    // behind.
    const FileSizeLimit limit(50);
    EXPECT_FALSE(Start(*m_pEncoder));
    EXPECT_FALSE(Exists(m_strOutput));
}
