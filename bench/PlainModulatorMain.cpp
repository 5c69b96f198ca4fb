// The peer of the DSD encoder: the plain modulator alone on so many seconds of a stereo tone.

#include "bench/PlainModulator.h"
#include "bench/ToneRun.h"

int main(int argc, char** argv)
{
    PlainModulator modulator(/*channels=*/2, /*ratio=*/8, /*seed=*/1);
    return ModulateTone(argc, argv, [&](const std::vector<double>& period) { return modulator.Modulate(period); });
}
