// The least a host has to do: loads the plug-in and encodes one second of a sawtooth as FLAC.
// usage: minimal_host PLUGIN OUTPUT

#include "audio/WaveFormat.h"
#include "encoders/IKXEncoder.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{

// `Function` is a plain function type such as int(intptr_t), so the result can be called at once.
// Nothing checks that type against the plug-in, so it must match the exported function.
template <class Function>
Function* Find(void* library, const char* name)
{
    return reinterpret_cast<Function*>(dlsym(library, name));
}

bool EncodeSawtooth(IKXEncoder& encoder, const std::filesystem::path& output)
{
    constexpr tWAVEFORMATEX kFormat = {.wFormatTag = WAVE_FORMAT_PCM,
                                       .nChannels = 1,
                                       .nSamplesPerSec = 44100,
                                       .nAvgBytesPerSec = 88200,
                                       .nBlockAlign = 2,
                                       .wBitsPerSample = 16,
                                       .cbSize = 0};
    // One second of mono: 44100 samples of 2 bytes are 88200 bytes, which is nAvgBytesPerSec, so
    // `bytes` below covers the vector exactly.
    std::vector<int16_t> samples(kFormat.nSamplesPerSec);
    // Climbs from 0 to 9900 in steps of 100, then falls back to 0 at sample 100, which makes 441
    // teeth a second.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i % 100 * 100);
    const int bytes = kFormat.nAvgBytesPerSec;

    encoder.SetInfo(EncoderInfo::kSettings, L"Quality=8|Verify=1");
    encoder.SetInfo(EncoderInfo::kAddOutputExtension, L"0");
    encoder.SetInfo(EncoderInfo::kDestinationFilename, output.wstring().c_str());
    if (encoder.StartBufferBased(&kFormat, bytes) &&
        encoder.EncodeBufferBased(reinterpret_cast<unsigned char*>(samples.data()), bytes) &&
        encoder.FinishBufferBased())
        return true;

    // The text belongs to the caller, who frees it with delete[].
    const std::unique_ptr<wchar_t[]> reason(encoder.GetInfo(EncoderInfo::kLastError));
    std::fprintf(stderr, "%ls\n", reason.get());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    void* library = argc == 3 ? dlopen(argv[1], RTLD_NOW) : nullptr;
    if (!library || !Find<int(intptr_t)>(library, "Attach")(1))
    {
        std::fputs("usage: minimal_host PLUGIN OUTPUT\n", stderr);
        return 2;
    }

    std::unique_ptr<IKXEncoder> encoder(
        Find<CreateEncoderFunction>(library, "CreateEncoder")(ENCODER_INDEX_FLAC, nullptr));
    const bool encoded = encoder && EncodeSawtooth(*encoder, argv[2]);
    // The encoder's destructor is code in the library, so it has to run before the library is
    // detached and unloaded, not at the end of main.
    encoder.reset();

    Find<int()>(library, "Detach")();
    dlclose(library);
    return encoded ? 0 : 1;
}
