/*
 * Checks the conversion of PCM to one-bit DSD, from the bare modulator up to a whole encoder with
 * workers. PCM is resampled to an intermediate rate, halved in level, modulated into m_bufDSD and,
 * for packed output, paired up into m_bufPacked, from where a drain callback takes it. The
 * modulator draws on a random generator, so tests that compare bytes put the same seed into both
 * sides after Initialize and before the first Encode. An encode ends with a call that passes last
 * as true, which brings out what the resampler still holds.
 */
#include "bench/PlainModulator.h"
#include "core/services/Services.h"
#include "encoders/writers/CDSDEncoder.h"
#include "platform/RunLoop.h"
#include "tests/support/Host.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

// The value itself doesn't matter, only that the encoder and the modulator it is compared with
// start from the same one.
constexpr uint32_t kSeed = 0xC0FFEE;

// A sine whose pitch rises with the index. The count covers all channels together, so interleaved
// channels get different values. The values depend on index and amplitude alone: a shorter run is
// a prefix of a longer one.
std::vector<double> MakeSamples(size_t count, double amplitude)
{
    std::vector<double> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = amplitude * std::sin(static_cast<double>(i * i) / 50000);
    return samples;
}

CAudioFormat MakeFormat(uint32_t rate, int channels = 2)
{
    CAudioFormat format;
    format.SetFormatWithLayout(16, rate, channels, 0, /*extensible=*/false, GUID_NULL, /*setChannels=*/true);
    return format;
}

// The host is declared before the encoder, so it is built first and destroyed last.
class DSDConverter : public testing::Test
{
protected:
    test::Host m_Host;
    CDSDEncoder m_Encoder;
};

} // namespace

TEST(DSDModulator, GivesThePlainRecursionsBytesFromCallToCall)
{
    // Frames and amplitude of successive calls: silence, a single frame and a level above full
    // scale are among them. States and generator carry over between the calls, so an error in one
    // shows in those after it.
    const std::pair<size_t, double> calls[] = {{50, 0.0}, {2001, 0.5}, {1, 0.3}, {300, 1.5}, {777, 0.1}};
    for (const size_t channels : {1, 2, 5})
    {
        for (const int ratio : {8, 16, 32, 64})
        {
            PlainModulator plain(channels, ratio, kSeed);
            std::vector<DSDChannelState> states(channels);
            KXRandom random(kSeed);
            for (const auto& [frames, amplitude] : calls)
            {
                const std::vector<double> samples = MakeSamples(frames * channels, amplitude);
                // Each sample becomes ratio bits: 50 stereo frames at ratio 64 give 100 * 64 / 8 =
                // 800 bytes.
                std::vector<uint8_t> bytes(samples.size() * ratio / 8);
                ModulateDSD(samples, ratio, states, random, bytes.data());
                ASSERT_TRUE(bytes == plain.Modulate(samples)) << channels << " " << ratio << " " << frames;
            }
            // Equal bytes could still hide a small drift in the error that the next bits depend
            // on, so the last channel's is compared exactly.
            EXPECT_EQ(states.back().error, plain.m_aryChannels.back().error);
        }
    }
}

TEST_F(DSDConverter, ChoosesTheIntermediateRate)
{
    // The input's own rate is kept where the DSD rate is eight times as high, as for 705600 and
    // 5644800. The other cases go through 352800, even 705600 to DSD256, where the factor would be
    // 16.
    const struct
    {
        uint32_t input;
        int dsd;
        uint32_t intermediate;
    } cases[] = {{44100, kDSD64Rate, 352800},   {705600, kDSD64Rate, 352800},    {705600, kDSD128Rate, 705600},
                 {705600, kDSD256Rate, 352800}, {1411200, kDSD256Rate, 1411200}, {2822400, kDSD512Rate, 2822400},
                 {48000, kDSD512Rate, 352800}};
    for (const auto& [input, dsd, intermediate] : cases)
    {
        CDSDEncoder encoder;
        ASSERT_TRUE(encoder.Initialize(MakeFormat(input), dsd, /*packedOutput=*/false));
        EXPECT_EQ(encoder.m_IntermediateFormat.nSamplesPerSec, intermediate);
        // One bit per sample in each of two channels, so DSD64 takes 2 * 2822400 / 8 = 705600
        // bytes a second.
        EXPECT_EQ(encoder.m_DSDFormat.nAvgBytesPerSec, 2u * dsd / 8);
        EXPECT_TRUE(encoder.m_DSDFormat.SubFormat == CDSDEncoder::kDSDSubformat);
        EXPECT_EQ(encoder.m_PackedFormat.wFormatTag, 0);

        // A hundredth of a second goes in, and with last set exactly as much must come out: 7056
        // bytes for DSD64.
        ASSERT_TRUE(encoder.Encode(static_cast<int>(input / 100), /*last=*/true));
        EXPECT_EQ(encoder.m_bufDSD.GetSize(), 2 * dsd / 8 / 100) << input << " " << dsd;
    }
}

TEST_F(DSDConverter, RefusesOtherRatesAndEmptyFormats)
{
    for (const int rate : {0, kDSD64Rate / 2, 64 * 48000})
        EXPECT_FALSE(m_Encoder.Initialize(MakeFormat(48000), rate, /*packedOutput=*/false));
    // The 48000 Hz of the refused calls has not reached the input format.
    EXPECT_EQ(m_Encoder.m_InputFormat.nSamplesPerSec, 44100u);
    // The lowest input rate taken is 100 Hz: 99 is refused here and 100 accepted below.
    for (const uint32_t input : {0, 1, 99})
        EXPECT_FALSE(CDSDEncoder().Initialize(MakeFormat(input), kDSD64Rate, /*packedOutput=*/false)) << input;
    EXPECT_TRUE(CDSDEncoder().Initialize(MakeFormat(100), kDSD64Rate, /*packedOutput=*/false));
    EXPECT_FALSE(m_Encoder.Initialize(MakeFormat(44100, 0), kDSD64Rate, /*packedOutput=*/false));
    EXPECT_FALSE(m_Encoder.Encode(0, /*last=*/true));
}

// What the modulator is given: full scale to the bit, and above it a bend that starts with the straight line's slope.
TEST_F(DSDConverter, TheProcessorKeepsFullScaleAndBendsWhatLiesAbove)
{
    KXPtr<IKXAudioPlayerInputProcessor> processor;
    processor.Assign(CreateKXAudioPlayerInputProcessor(IKXAudioPlayerInputProcessor::kGainType, nullptr));
    ASSERT_TRUE(processor);
    // Full scale, 1.0, comes out as 0.5. The bend above it stays below 0.52.
    processor->SetGain(0.5);
    const auto process = [&](double sample) {
        processor->Process(&sample, 1);
        return sample;
    };
    for (const double sample : {0.0, 1e-300, 0.3, -0.7, std::nextafter(1.0, 0.0), 1.0, -1.0})
        EXPECT_EQ(process(sample), sample * 0.5) << sample;

    double last = 0.5;
    for (double sample = 1 + 1e-6; sample <= 1.15; sample += 1e-4)
    {
        const double bent = process(sample);
        ASSERT_GT(bent, last) << sample;
        ASSERT_LT(bent, 0.52) << sample;
        EXPECT_EQ(process(-sample), -bent);
        last = bent;
    }
    // One millionth above full scale, the straight line would add 0.5e-6, and the bend must differ
    // from that by less than 1e-9.
    EXPECT_NEAR(process(1 + 1e-6) - 0.5, 0.5e-6, 1e-9);
    // Whatever exceeds 1.15 counts as 1.15, even infinity, and a NaN becomes silence instead of
    // reaching the modulator's running error.
    EXPECT_EQ(process(INFINITY), process(1.15));
    EXPECT_EQ(process(NAN), 0);

    // What the resampler is given is only cut off.
    for (const auto& [sample, limited] : {std::pair{1.1, 1.1}, {-2.0, -1.15}, {INFINITY, 1.15}, {NAN, 0.0}})
    {
        // Limit applies no gain and no bend: 1.1 passes unchanged, and -2.0 becomes -1.15.
        double value = sample;
        processor->Limit(&value, 1);
        EXPECT_EQ(value, limited) << sample;
    }
}

TEST_F(DSDConverter, PacksPairsOfBytesAndKeepsAnOddFrameWaiting)
{
    ASSERT_TRUE(m_Encoder.Initialize(MakeFormat(44100), kDSD64Rate, /*packedOutput=*/true));
    // A packed sample carries 16 DSD bits, so its rate is 2822400 / 16 = 176400.
    EXPECT_EQ(m_Encoder.m_PackedFormat.nSamplesPerSec, kDSD64Rate / 16u);
    m_Encoder.m_Random = KXRandom(kSeed);

    std::vector<double> samples = MakeSamples(2 * 102, 1.0);
    // Each frame gives one byte per channel at ratio 8, and a packed frame needs two. The buffer
    // is never emptied here, so the sizes add up: 1 frame packs to 0, 101 to 50 with one waiting,
    // 102 to 51.
    for (const auto& [first, frames, packedFrames] : {std::tuple{0, 1, 0}, {1, 100, 50}, {101, 1, 51}})
    {
        m_Encoder.Insert(&samples[2 * first], frames);
        ASSERT_TRUE(m_Encoder.Encode(0, /*last=*/false));
        ASSERT_EQ(m_Encoder.m_bufPacked.GetSize(), packedFrames * m_Encoder.m_PackedFormat.nBlockAlign);
        EXPECT_TRUE(m_Encoder.m_bufDSD.IsEmpty());
    }

    // Half the amplitude given to the encoder, since its gain of 0.5 comes before the modulator.
    const std::vector<uint8_t> bytes = PlainModulator(2, 8, kSeed).Modulate(MakeSamples(2 * 100, 0.5));
    const auto* packed = reinterpret_cast<const double*>(m_Encoder.m_bufPacked.GetData());
    for (size_t i = 0; i < bytes.size() / 2; ++i)
    {
        // Bytes alternate between left and right, so a channel's pair lies two apart: packed
        // samples 0, 1, 2 and 3 start at bytes 0, 1, 4 and 5.
        const size_t first = i / 2 * 4 + i % 2;
        // The earlier byte is the high one. Bytes 1 and 2 make 258, scaled as a 24-bit integer
        // sample: 258 / 8388608.
        ASSERT_EQ(packed[i], std::ldexp(bytes[first] * 256 + bytes[first + 2], -23)) << i;
    }
}

namespace
{

// 16-bit PCM of a sweep at half scale, so that every slice differs.
std::vector<uint8_t> MakePcm(size_t frames, int channels)
{
    std::vector<uint8_t> pcm;
    for (size_t frame = 0; frame < frames; ++frame)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            // The channel number shifts the phase, so swapped channels would show.
            const auto word =
                static_cast<int16_t>(16000 * std::sin(static_cast<double>(frame * frame) / 9e5 + channel));
            pcm.push_back(static_cast<uint8_t>(word));
            pcm.push_back(static_cast<uint8_t>(word >> 8));
        }
    }
    return pcm;
}

struct SlicedRun
{
    std::vector<uint8_t> drained; // What the drains took, in order.
    bool encoded = false;
    // The generator's state at the end, which tells whether as many numbers were drawn.
    uint32_t random = 0;
};

// Encodes in two calls, and after `drains` drains answers false.
SlicedRun EncodeInSlices(int channels, int rate, int workers, bool packed, size_t drains = SIZE_MAX)
{
    const std::vector<uint8_t> pcm = MakePcm(6000, channels);
    CDSDEncoder encoder;
    EXPECT_TRUE(encoder.Initialize(MakeFormat(44100, channels), rate, packed));
    encoder.SetWorkerCount(workers);
    // One worker serves up to two channels, so 4 workers asked for 5 channels become 3. Fewer than
    // two asked for means none, and the caller's thread does it all.
    EXPECT_EQ(encoder.GetWorkerCount(), workers < 2 ? 0 : std::min<size_t>(workers, (channels + 1) / 2));
    encoder.m_Random = KXRandom(kSeed);

    SlicedRun run;
    KXBuffer& output = packed ? encoder.m_bufPacked : encoder.m_bufDSD;
    encoder.SetDrain([&] {
        if (drains-- == 0)
            return false;
        // Takes less than everything, as the file writer does.
        const int64_t taken = output.GetSize() / 3;
        run.drained.insert(run.drained.end(), output.begin(), output.begin() + taken);
        output.RemoveLeft(taken);
        return true;
    });
    const auto frames = static_cast<int>(pcm.size() / 2 / channels);
    // The second half starts 3000 frames in, at byte 3000 * 2 * channels. A refused drain makes
    // its Encode false, and the calls after it are skipped.
    run.encoded = encoder.Encode(pcm.data(), frames / 2, /*last=*/false) &&
                  encoder.Encode(pcm.data() + frames / 2 * 2 * channels, frames - frames / 2, /*last=*/false) &&
                  encoder.Encode(0, /*last=*/true);
    // What the drains left behind is part of the result too, also after a refusal.
    run.drained.insert(run.drained.end(), output.begin(), output.end());
    run.random = encoder.m_Random.m_nState;
    return run;
}

} // namespace

TEST_F(DSDConverter, WorkersGiveTheBytesOfTheCallersThreadAlone)
{
    for (const int channels : {1, 2, 3, 4, 5, 6})
    {
        for (const auto& [rate, packed] : {std::pair{kDSD64Rate, false},
                                           {kDSD128Rate, false},
                                           {kDSD256Rate, false},
                                           {kDSD512Rate, false},
                                           {kDSD64Rate, true}})
        {
            const SlicedRun alone = EncodeInSlices(channels, rate, /*workers=*/1, packed);
            ASSERT_TRUE(alone.encoded);
            for (const int workers : {2, 16})
            {
                const SlicedRun shared = EncodeInSlices(channels, rate, workers, packed);
                EXPECT_TRUE(shared.encoded);
                EXPECT_TRUE(shared.drained == alone.drained) << channels << " " << rate << " " << workers;
                EXPECT_EQ(shared.random, alone.random);
            }
        }
    }
}

TEST_F(DSDConverter, ARefusedDrainStopsTheWorkersWithAllItTookInPlace)
{
    // With 0 the very first drain is refused, so only what lies in the output buffer is compared.
    for (const size_t drains : {0, 1, 3})
    {
        const SlicedRun alone = EncodeInSlices(5, kDSD64Rate, /*workers=*/1, /*packed=*/false, drains);
        const SlicedRun shared = EncodeInSlices(5, kDSD64Rate, /*workers=*/4, /*packed=*/false, drains);
        EXPECT_FALSE(alone.encoded);
        EXPECT_FALSE(shared.encoded);
        EXPECT_TRUE(shared.drained == alone.drained) << drains;
    }
}

TEST_F(DSDConverter, HoldsAFewHundredthsOfASecondAtAnyInputRate)
{
    // Four seconds each; at the lowest rates the resampler gives it all at the end.
    for (const uint32_t input : {100, 1000, 44100})
    {
        for (const int workers : {1, 4})
        {
            CDSDEncoder encoder;
            ASSERT_TRUE(encoder.Initialize(MakeFormat(input, 6), kDSD64Rate, /*packedOutput=*/false));
            encoder.SetWorkerCount(workers);
            const int64_t bytesPerSecond = 6 * kDSD64Rate / 8;
            int64_t most = 0, total = 0;
            encoder.SetDrain([&] {
                // Measured before the buffer is emptied, so this is the most that ever waited for
                // a drain.
                most = std::max(most, encoder.m_bufDSD.GetSize());
                total += encoder.m_bufDSD.GetSize();
                encoder.m_bufDSD.Empty();
                return true;
            });
            const std::vector<uint8_t> pcm = MakePcm(4 * input, 6);
            ASSERT_TRUE(encoder.Encode(pcm.data(), static_cast<int>(4 * input), /*last=*/false));
            ASSERT_TRUE(encoder.Encode(0, /*last=*/true));
            // Nothing is read from the buffer after the last call, so the final bytes must have
            // come through the drain as well.
            EXPECT_EQ(total, 4 * bytesPerSecond) << input;
            // For six channels a second is 2116800 bytes, so at most 105840 may wait at once.
            EXPECT_LE(most, bytesPerSecond / 20) << input;
        }
    }
}

TEST_F(DSDConverter, StopsSoonOnceTheApplicationQuits)
{
    for (const int workers : {1, 4})
    {
        CDSDEncoder encoder;
        ASSERT_TRUE(encoder.Initialize(MakeFormat(100, 6), kDSD64Rate, /*packedOutput=*/false));
        encoder.SetWorkerCount(workers);
        int drains = 0;
        int64_t bytes = 0;
        encoder.SetDrain([&] {
            // Quitting is set from inside the first drain, so the encode is certainly under way by
            // then.
            platform::RunLoop::SetQuitting(true);
            bytes += encoder.m_bufDSD.GetSize();
            encoder.m_bufDSD.Empty();
            // This is true on each call, so a failed encode comes from quitting and not from a
            // refused drain.
            return ++drains > 0;
        });
        // A minute at 100 Hz, which the resampler gives only at the end.
        const std::vector<uint8_t> pcm = MakePcm(6000, 6);
        const bool encoded = encoder.Encode(pcm.data(), 6000, /*last=*/false) && encoder.Encode(0, /*last=*/true);
        // The flag is static and outlasts the encoder, so it is cleared before the checks and the
        // next pass.
        platform::RunLoop::SetQuitting(false);
        EXPECT_FALSE(encoded);
        // What the workers had in hand still comes out.
        EXPECT_GE(drains, 1);
        EXPECT_LE(drains, 5) << workers;
        // Less than one second of DSD has come out, of the sixty that the input holds.
        EXPECT_LT(bytes, 6 * kDSD64Rate / 8) << workers;
        // The encoder stays stopped, although the flag is clear again.
        EXPECT_FALSE(encoder.Encode(0, /*last=*/true));
    }
}
