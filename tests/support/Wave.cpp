/*
 * Builds test sound as raw PCM, wraps it in the bytes of a WAVE file, and reads files back through
 * ffmpeg and ffprobe. A PcmFormat steers making, wrapping and decoding, so the same one has to be
 * passed to all three.
 */
#include "tests/support/Wave.h"

#include "tests/support/Process.h"

#include <cstring>
#include <ostream>

namespace test
{

namespace
{

// Bytes come in the host's order, which is the order WAVE needs only on a little-endian host.
template <class T>
std::string Bytes(T value)
{
    return {reinterpret_cast<const char*>(&value), sizeof value};
}

// The size leaves out the pad byte that evens the length: a body of 3 bytes gives size 3 and 4 + 4
// + 3 + 1 = 12 bytes.
std::string Chunk(const char* id, std::string_view body)
{
    return (id + Bytes<uint32_t>(body.size())).append(body).append(body.size() % 2, '\0');
}

} // namespace

std::ostream& operator<<(std::ostream& stream, const PcmFormat& format)
{
    return stream << format.bits << (format.floating ? "-bit float, " : "-bit, ") << format.channels << " channels, "
                  << format.rate << " Hz" << (format.extensible ? ", extensible" : "");
}

std::string MakePcm(const PcmFormat& format, size_t frames, Signal signal)
{
    if (!format.floating)
        return MakePcm(signal, format.bits, format.channels, frames);

    const std::string integers = MakePcm(signal, 32, format.channels, frames);
    std::string pcm;
    for (size_t offset = 0; offset < integers.size(); offset += sizeof(int32_t))
    {
        int32_t integer;
        std::memcpy(&integer, &integers[offset], sizeof integer);
        // Dividing by 2^31 maps the 32-bit range to -1 up to just below 1.
        const double sample = integer / 0x1p31;
        pcm += format.bits == 32 ? Bytes(static_cast<float>(sample)) : Bytes(sample);
    }
    return pcm;
}

std::string DecodePcm(const std::string& path, const PcmFormat& format)
{
    if (!format.floating)
        return DecodePcm(path, format.bits);
    return Output(
        {"ffmpeg", "-v", "error", "-xerror", "-i", path, "-f", "f" + std::to_string(format.bits) + "le", "-"});
}

std::string MakeFormatRecord(const PcmFormat& format)
{
    const uint16_t tag = format.floating ? 3 : 1;
    const std::string head = Bytes<uint16_t>(format.extensible ? 0xFFFE : tag) + Bytes<uint16_t>(format.channels) +
                             Bytes(format.rate) + Bytes<uint32_t>(format.rate * format.FrameBytes()) +
                             Bytes<uint16_t>(format.FrameBytes()) + Bytes<uint16_t>(format.bits);
    if (!format.extensible)
        return head + Bytes<uint16_t>(0);

    // Mono gets the front centre bit, 4; two channels get (1 << 2) - 1 = 3, front left and right.
    const uint32_t mask = format.channels == 1 ? 4 : (1u << format.channels) - 1;
    // The 22 bytes are 2 for the valid bits, 4 for the mask and 16 for the sub-format, which
    // starts with the tag.
    return head + Bytes<uint16_t>(22) + Bytes<uint16_t>(format.bits) + Bytes(mask) + Bytes(tag) +
           std::string("\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 14);
}

std::string MakeWave(const PcmFormat& format, std::string_view pcm)
{
    return Chunk("RIFF", "WAVE" + Chunk("fmt ", MakeFormatRecord(format)) + Chunk("data", pcm));
}

std::string Probe(const std::string& path, const std::string& entry)
{
    const std::string line = Output({"ffprobe", "-v", "error", "-select_streams", "0", "-show_entries",
                                     "stream=" + entry, "-of", "default=nw=1:nk=1", path});
    return line.substr(0, line.find('\n'));
}

} // namespace test
