#include "host/app/WaveInput.h"

#include "core/files/KXFilename.h"
#include "host/app/Failure.h"
#include "host/app/Paths.h"
#include "host/app/WaveTrailer.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace
{

// Few system calls, yet the bytes are still in the processor's cache when the encoder takes them.
constexpr size_t kReadBytes = 256 * 1024;

// Files are padded to whole sectors or pages.
constexpr int64_t kMostPaddingBytes = 4096;

// Readers of every output format take a rate as a signed 32-bit number, or in fewer bits.
constexpr uint32_t kMostSampleRate = INT32_MAX;

} // namespace

WaveInput::WaveInput(const std::string& path) : m_strPath(path)
{
    if (access(path.c_str(), R_OK) != 0)
        throw Failure::OfSystem("cannot read " + path);
    if (!std::filesystem::is_regular_file(path))
        throw Failure(path + " is not a regular file");

    // Tags and other chunks may be of any size, and are not encoded.
    m_Wave.SetAudioOnly(true);
    const KXString name = KXFilename::FromLiteral(ToLibraryPath(path)).GetFilenameWithProperties();
    if (m_Wave.Open(name, /*onlyPCM=*/false, /*allChunks=*/false) != CWAVInfo::kSuccess)
        throw Failure(path + " is not a WAVE file, or is damaged");

    // Of two format chunks, readers differ in which one they believe.
    if (std::ranges::count(m_Wave.GetChunks(), kChunkFormat, &CIFFChunk::m_nID) > 1)
        throw Failure(path + " has more than one format chunk; repair it first");

    // A compressed format is told by its tag, and one that hides in PCM, as DTS does, by the reader.
    const tWAVEFORMATEX& stored = m_Wave.GetStoredFormat();
    m_Format = *m_Wave.GetAudioFormat();
    const uint16_t tag = m_Format.wFormatTag;
    const bool isFloat = tag == WAVE_FORMAT_IEEE_FLOAT && !m_Format.GetIsInteger();
    if ((tag != WAVE_FORMAT_PCM && tag != WAVE_FORMAT_IEEE_FLOAT) || !HasFormatTag(stored, tag))
        throw Failure(path + " holds neither integer nor floating-point PCM");
    if (tag == WAVE_FORMAT_IEEE_FLOAT && !isFloat)
        throw Failure(path + " holds floating-point samples of " + std::to_string(stored.wBitsPerSample) +
                      " bits; only those of 32 and 64 bits are read");

    const int frameBytes = m_Format.nChannels * (m_Format.wBitsPerSample / 8);
    if (m_Format.nSamplesPerSec == 0 || m_Format.nSamplesPerSec > kMostSampleRate || frameBytes == 0 ||
        frameBytes > UINT16_MAX || frameBytes != m_Wave.GetBlockAlign())
        throw Failure(path + " has an impossible format: " + DescribeFormat() + ", frames of " +
                      std::to_string(stored.nBlockAlign) + " bytes");
    m_Format.nBlockAlign = static_cast<uint16_t>(frameBytes);

    // A recording that broke off, or that ran past 4 GiB, holds more audio than its header says. Padding is zeros,
    // but the byte behind a chunk of odd length may be anything.
    const int64_t fileEnd = m_Wave.GetTotalBytes();
    const int64_t stray = CountStrayBytes(path, m_Wave.GetHeaderBytes() + m_Wave.GetDataBytes(), fileEnd);
    const bool isPadding =
        stray < std::max(frameBytes, 2) || (stray <= kMostPaddingBytes && GetIsBlank(path, fileEnd - stray));
    if (!isPadding)
        throw Failure(path + " is " + std::to_string(stray) +
                      " bytes longer than its header says, and they may be audio; repair the header first");

    m_nFrames = m_Wave.GetTotalBlocks();
    m_aryBuffer.resize(kReadBytes / frameBytes * frameBytes);
}

std::string WaveInput::DescribeFormat() const
{
    // As the file gives it, which the plain form may have rounded up or, beyond its range, lost.
    return std::to_string(m_Wave.GetStoredFormat().wBitsPerSample) +
           (m_Format.GetIsInteger() ? "-bit integer, " : "-bit float, ") + std::to_string(m_Format.nChannels) +
           (m_Format.nChannels == 1 ? " channel, " : " channels, ") + std::to_string(m_Format.nSamplesPerSec) + " Hz";
}

std::span<uint8_t> WaveInput::Read()
{
    const int64_t frames = std::min<int64_t>(m_nFrames - m_nPosition, std::ssize(m_aryBuffer) / m_Format.nBlockAlign);
    if (frames == 0)
        return {};

    long long bytes = 0;
    if (m_Wave.ReadBlocks(m_aryBuffer.data(), m_nPosition, frames, &bytes, false) != CWAVInfo::kSuccess ||
        bytes != frames * m_Format.nBlockAlign)
        throw Failure("cannot read " + m_strPath + " to its end");
    m_nPosition += frames;
    return {m_aryBuffer.data(), static_cast<size_t>(bytes)};
}
