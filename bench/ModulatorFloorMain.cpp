// The floor of the DSD encoder: its own modulator alone, on one thread, on the tone that plain_dsd modulates, with
// nothing before it or after it but the write of its bytes. What the encoder takes beyond this goes to the resampler,
// the file and the hand-over between threads.

#include "bench/ToneRun.h"
#include "core/app/KXRandom.h"
#include "encoders/writers/DSDModulator.h"

int main(int argc, char** argv)
{
    constexpr int kRatio = 8;
    std::vector<DSDChannelState> channels(2);
    KXRandom random(/*seed=*/1);
    return ModulateTone(argc, argv, [&](const std::vector<double>& period) {
        std::vector<uint8_t> bytes(period.size() * kRatio / 8);
        ModulateDSD(period, kRatio, channels, random, bytes.data());
        return bytes;
    });
}
