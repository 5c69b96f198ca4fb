// Feeds both compressors a format and samples of the input's choosing.

#include "codecs/alac/ALACEncoder.h"
#include "codecs/ape/APECompress.h"
#include "fuzz/Support.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace
{

// The first bytes of an input. The rest are samples, repeated so that a short input reaches whole packets.
struct Choices
{
    uint8_t channels;
    uint8_t bits;
    uint8_t level;
    uint8_t repeats;
    uint16_t rate;
    uint16_t portion;
};

// Enough for more than one Monkey's Audio frame of narrow samples.
constexpr size_t kMaxRepeatedBytes = 80'000;

void CompressALAC(const Choices& choices, std::span<const uint8_t> pcm)
{
    const uint32_t frameBytes = (choices.bits + 7) / 8 * choices.channels;
    const AudioFormatDescription input{.bytesPerFrame = frameBytes};
    const AudioFormatDescription output{.sampleRate = static_cast<double>(choices.rate),
                                        .formatFlags = ALACEncoder::GetDepthFlags(choices.bits),
                                        .channelsPerFrame = choices.channels};
    ALACEncoder encoder;
    encoder.SetFrameSize(choices.portion);
    if (encoder.InitializeEncoder(output) != ALACEncoder::Status::Ok)
        return;

    // No slack, so that a packet above the promised size is caught.
    std::vector<uint8_t> packet(encoder.GetMaxPacketBytes());
    while (pcm.size() >= frameBytes)
    {
        const size_t size = std::min<size_t>(pcm.size(), choices.portion * frameBytes);
        auto bytes = static_cast<int32_t>(size);
        Require(encoder.Encode(input, output, pcm.data(), packet.data(), &bytes) == ALACEncoder::Status::Ok,
                "a packet was refused");
        pcm = pcm.subspan(size);
    }
}

void CompressAPE(const Choices& choices, std::span<const uint8_t> pcm)
{
    const APE::WaveFormat format{
        .channels = choices.channels, .sampleRate = choices.rate, .bitsPerSample = choices.bits};
    const auto compressor = APE::CreateIAPECompress();
    if (compressor->Start("/dev/null", format, std::ssize(pcm), choices.level * APE::kLevelFast) != APE::Status::Ok)
        return;

    while (!pcm.empty())
    {
        const size_t size = std::min<size_t>(pcm.size(), choices.portion + 1);
        Require(compressor->AddData(pcm.data(), static_cast<int64_t>(size)) == APE::Status::Ok, "samples were refused");
        pcm = pcm.subspan(size);
    }
    Require(compressor->Finish() == APE::Status::Ok, "the finish failed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Choices choices;
    if (size < sizeof choices)
        return 0;
    std::memcpy(&choices, data, sizeof choices);

    std::vector<uint8_t> pcm;
    for (int i = 0; i <= choices.repeats && pcm.size() < kMaxRepeatedBytes; ++i)
        pcm.insert(pcm.end(), data + sizeof choices, data + size);
    CompressALAC(choices, pcm);
    CompressAPE(choices, pcm);
    return 0;
}
