/*
 * Writes PCM to a WAV file or, with m_bMP3Output, hands it to the MP3 encoder, and serves as the
 * base for other sample writers. A file opens with CreateStream and BeginSamples, takes its data
 * through WritePCMData, and ends with EndSamples and CloseStream. Samples are converted in whole
 * blocks, with a cut one held back until its rest arrives. The header is first written from the
 * announced length and again at the end from the real size.
 */
#include "encoders/writers/CWAVCreator.h"

#include "core/files/KXFileSystem.h"
#include "core/services/Services.h"
#include "encoders/loader/CEncoderPlugins.h"
#include "encoders/writers/WaveHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{

// Write and EncodeBuffer are given the count as an int, so Output splits longer runs.
constexpr size_t kLargestWrite = 1 << 30;

void SwapPairs(uint8_t* samples, size_t count)
{
    constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FF;
    constexpr size_t kPairsInWord = sizeof(uint64_t) / 2;

    for (; count >= kPairsInWord; count -= kPairsInWord, samples += sizeof(uint64_t))
    {
        uint64_t word;
        std::memcpy(&word, samples, sizeof word);
        // Swaps four samples at once: 0x44332211 becomes 0x33441122 in each half of the word. The
        // copies through memcpy allow any alignment, and the loop below does the last one to three
        // samples.
        word = (word & kLowBytes) << 8 | (word >> 8 & kLowBytes);
        std::memcpy(samples, &word, sizeof word);
    }
    for (; count > 0; --count, samples += 2)
        std::swap(samples[0], samples[1]);
}

void ReverseEach(uint8_t* samples, size_t count, size_t width)
{
    for (; count > 0; --count, samples += width)
        std::reverse(samples, samples + width);
}

} // namespace

CWAVCreator::CWAVCreator() = default;

CWAVCreator::~CWAVCreator()
{
    FinalizeWAV();
}

int CWAVCreator::CreateWAV(const wchar_t* filename, const CAudioFormat& format, int64_t totalBytes)
{
    FinalizeWAV();

    m_AudioFormat = GetPlainFormat(format);
    if (!GetUnsupportedReason(m_AudioFormat).IsEmpty())
        return kFailure;
    // Needed for MP3 as well, where the stream is never opened: CloseStream asks it whether it is
    // open.
    if (!CreateStream(filename))
        return kFailure;

    if (m_bMP3Output)
    {
        if (!StartMP3Output(filename))
            return kFailure;
    }
    else
    {
        // A negative total counts as 0. The sizes are provisional, as PatchSizes replaces them.
        const WaveHeader header(m_AudioFormat, static_cast<uint32_t>(std::max<int64_t>(totalBytes, 0)));
        if (!m_pReader->Create() || (m_bWriteHeader && !Write(&header, sizeof header)))
            return kFailure;
    }
    // Only this sets m_bOpen, so after a failure above, writing fails and finalising does nothing.
    BeginSamples(WaveHeader::kOverhead);
    return kSuccess;
}

int CWAVCreator::WritePCMData(unsigned char* data, int64_t bytes)
{
    if (!m_bOpen)
        return kFailure;
    if (bytes <= 0)
        return kSuccess;
    // Counts the held bytes too, which are not yet in m_nBytesWritten. Subtracting from the limit
    // cannot overflow, while adding to the count could when the limit is INT64_MAX. A refused call
    // takes none of its data.
    if (bytes > m_nMaxBytes - m_nBytesWritten - std::ssize(m_Samples.GetRest()))
    {
        errno = EFBIG;
        return kFailure;
    }

    const bool written = m_Samples.Feed({data, static_cast<size_t>(bytes)}, [this](uint8_t* samples, size_t count) {
        ConvertSamples(samples, count);
        return Output({samples, count * m_Samples.GetBlockBytes()});
    });
    return written ? kSuccess : kFailure;
}

int CWAVCreator::FinalizeWAV()
{
    if (!m_bOpen)
        return kSuccess;

    // Goes first, so that the held bytes reach the encoder before it finishes, or the file before
    // its size is read.
    bool complete = EndSamples();
    if (m_pEncoderPlugins)
    {
        complete &= GetMP3Encoder()->FinishBufferInput();
        m_pEncoderPlugins.reset();
    }
    else if (m_bWriteHeader)
    {
        complete &= PatchSizes();
    }
    complete &= CloseStream();
    return complete ? kSuccess : kFailure;
}

KXString CWAVCreator::GetUnsupportedReason(const CAudioFormat& format)
{
    const CAudioFormat plain = GetPlainFormat(format);
    if (plain.wFormatTag != WAVE_FORMAT_PCM && plain.wFormatTag != WAVE_FORMAT_IEEE_FLOAT)
        return L"WAV takes integer and floating-point samples";
    return {};
}

CAudioFormat CWAVCreator::GetPlainFormat(const CAudioFormat& format)
{
    CAudioFormat plain;
    plain.SetFormat(static_cast<const tWAVEFORMATEX*>(&format));
    plain.SetExtensible(false);
    return plain;
}

bool CWAVCreator::CreateStream(const wchar_t* filename)
{
    KXFileSystem::MakeDirectoryTreeForFile(filename);
    m_pReader.reset(CreateGenericReader(filename));
    return m_pReader != nullptr;
}

void CWAVCreator::BeginSamples(uint32_t headerOverhead)
{
    const size_t width = m_AudioFormat.wBitsPerSample / 8;
    // Without m_bSignedBigEndian only 2- and 3-byte samples are swapped. A block of 1 lets
    // everything else through at once; with blocks of 3, a call of 1,000 bytes passes on 333
    // samples and holds 1 byte.
    const bool swapped = m_bByteSwap && (m_bSignedBigEndian || width == 2 || width == 3);
    m_Samples.Reset(swapped ? width : 1);
    // Leaves room for the header's share, so that the 32-bit sizes can hold the total. Without a
    // header of ours there is no such limit.
    m_nMaxBytes = m_bWriteHeader && !m_bMP3Output ? UINT32_MAX - headerOverhead : INT64_MAX;
    m_nBytesWritten = 0;
    m_bOpen = true;
}

bool CWAVCreator::EndSamples()
{
    // Written as they are: less than a whole sample cannot be converted.
    return Output(m_Samples.GetRest());
}

bool CWAVCreator::CloseStream()
{
    const bool closed = !m_pReader->GetIsOpen() || m_pReader->Close();
    m_pReader.reset();
    m_nBytesWritten = 0;
    m_bOpen = false;
    return closed;
}

bool CWAVCreator::Write(const void* data, int bytes)
{
    return m_pReader->Write(data, bytes) == bytes;
}

bool CWAVCreator::WriteAt(int64_t position, const void* data, int bytes)
{
    return m_pReader->Seek(position, IKXReader::SeekBegin) == position && Write(data, bytes);
}

bool CWAVCreator::StartMP3Output(const KXString& filename)
{
    m_pEncoderPlugins = std::make_unique<CEncoderPlugins>(EncoderNames::kMp3, CONVERT_MODE_ENCODE, L"Disk Writer");
    m_pEncoderPlugins->SetConvertMode(CONVERT_MODE_ENCODE);
    m_pEncoderPlugins->SelectEncoder(EncoderNames::kMp3);

    // A dot in a folder's name starts no extension.
    const int dot = filename.ReverseFind(L'.');
    // "song.wav" becomes "song.mp3", while "music.d/song" becomes "music.d/song.mp3".
    m_strMP3Filename = (dot > filename.ReverseFind(L'/') ? filename.Left(dot) : filename) + L".mp3";

    CEncoderPlugin* encoder = GetMP3Encoder();
    if (encoder && encoder->Open(nullptr, /*force=*/true) &&
        encoder->InitBufferInput(m_strMP3Filename, /*keepDestinationName=*/true, &m_AudioFormat, true,
                                 kUnknownTotalBytes, /*addOutputExtension=*/false) == CEncoderPlugin::kAccepted)
        return true;

    // Output chooses the encoder whenever this is set, so one left behind would take the samples
    // of a later WAV file.
    m_pEncoderPlugins.reset();
    return false;
}

CEncoderPlugin* CWAVCreator::GetMP3Encoder() const
{
    return m_pEncoderPlugins->GetEncoder(EncoderNames::kMp3);
}

void CWAVCreator::ConvertSamples(uint8_t* samples, size_t count) const
{
    // A width of 1 also stands for samples that are not to be swapped. With both flags set it is
    // the true width, so only real 8-bit samples get their top bit flipped, which takes the
    // unsigned midpoint 0x80 to 0.
    const size_t width = m_Samples.GetBlockBytes();
    if (width == 2)
        SwapPairs(samples, count);
    else if (width > 2)
        ReverseEach(samples, count, width);
    else if (m_bByteSwap && m_bSignedBigEndian)
        std::for_each_n(samples, count, [](uint8_t& sample) { sample ^= 0x80; });
}

bool CWAVCreator::Output(std::span<uint8_t> bytes)
{
    while (!bytes.empty())
    {
        const int count = static_cast<int>(std::min(bytes.size(), kLargestWrite));
        int written = 0;
        if (!m_pEncoderPlugins)
            written = m_pReader->Write(bytes.data(), count);
        else if (GetMP3Encoder()->EncodeBuffer(bytes.data(), count) == CEncoderPlugin::kAccepted)
            written = count;

        // A partial write still counts, and a negative result does not lower the count.
        m_nBytesWritten += std::max(written, 0);
        if (written != count)
            return false;
        bytes = bytes.subspan(count);
    }
    return true;
}

bool CWAVCreator::PatchSizes()
{
    // Taken from the file itself and not from the count. A file shorter than the header gives a
    // negative number, and then nothing is written.
    const int64_t dataBytes = m_pReader->GetSize() - static_cast<int64_t>(sizeof(WaveHeader));
    const WaveHeader header(m_AudioFormat, static_cast<uint32_t>(dataBytes));
    return dataBytes >= 0 && WriteAt(0, &header, sizeof header);
}
