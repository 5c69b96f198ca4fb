/*
 * Writes integer PCM as AIFF: a 54-byte big-endian header, then the samples. CreateAIFF puts down
 * a provisional header from the announced length, WritePCMData of the base class converts and
 * counts the samples, and FinalizeAIFF writes the header again from that count. The stream, the
 * format and the open flag live in the base class, so its own finalising acts on the same state.
 */
#include "encoders/writers/AIFFCreator.h"

#include "audio/ByteOrder.h"

#include <algorithm>

namespace
{

template <class T>
struct BigEndian
{
    // Keeps only the low bits of a value too wide for T. Being plain bytes, it needs no alignment,
    // so the header gets no padding.
    BigEndian(int64_t value) { StoreBigEndian(bytes, static_cast<T>(value)); }

    uint8_t bytes[sizeof(T)];
};

struct AiffHeader
{
    // What the sizes of the form and of the sound chunk count besides the samples.
    static constexpr uint32_t kFormOverhead = 46;
    static constexpr uint32_t kSoundOverhead = 8;
    // No reader takes wider samples.
    static constexpr int kLargestSampleBits = 32;
    // The channel count is a signed 16-bit field.
    static constexpr int kMostChannels = INT16_MAX;

    char formId[4] = {'F', 'O', 'R', 'M'};
    BigEndian<uint32_t> formSize;
    char aiffId[4] = {'A', 'I', 'F', 'F'};
    char commonId[4] = {'C', 'O', 'M', 'M'};
    BigEndian<uint32_t> commonSize = 18;
    BigEndian<uint16_t> channels;
    BigEndian<uint32_t> frames;
    BigEndian<uint16_t> bitsPerSample;
    uint8_t sampleRate[CAIFFInfo::kExtendedFloatBytes] = {};
    char soundId[4] = {'S', 'S', 'N', 'D'};
    BigEndian<uint32_t> soundSize;
    BigEndian<uint32_t> offset = 0;
    BigEndian<uint32_t> blockSize = 0;
};

static_assert(sizeof(AiffHeader) == 54);

} // namespace

AIFFCreator::AIFFCreator()
{
    // Together the flags make BeginSamples convert samples of any width, and ConvertSamples turn
    // unsigned 8-bit samples into signed ones.
    m_bByteSwap = true;
    m_bSignedBigEndian = true;
}

AIFFCreator::~AIFFCreator()
{
    // Must run here: the base destructor would finish a file that is still open with a WAVE
    // header.
    FinalizeAIFF();
}

KXString AIFFCreator::GetUnsupportedReason(const CAudioFormat& format)
{
    const CAudioFormat plain = GetPlainFormat(format);
    if (plain.wFormatTag != WAVE_FORMAT_PCM || plain.wBitsPerSample > AiffHeader::kLargestSampleBits)
        return L"AIFF takes integer samples of up to 32 bits";
    if (plain.nChannels == 0 || plain.nChannels > AiffHeader::kMostChannels)
        return L"AIFF takes 1 to 32,767 channels";
    if (plain.nSamplesPerSec == 0)
        return L"the format gives no sample rate";
    if (plain.nBlockAlign == 0)
        return L"the format gives no size of a frame";
    return {};
}

int AIFFCreator::CreateAIFF(const wchar_t* filename, const CAudioFormat& format, int64_t totalBytes)
{
    FinalizeAIFF();

    m_AudioFormat = GetPlainFormat(format);
    if (!GetUnsupportedReason(m_AudioFormat).IsEmpty())
        return kFailure;
    m_nBytesPerFrame = m_AudioFormat.nChannels * (m_AudioFormat.wBitsPerSample / 8);

    if (!CreateStream(filename) || !m_pReader->Create())
        return kFailure;
    if (m_bWriteHeader && !WriteHeader(std::clamp<int64_t>(totalBytes, 0, UINT32_MAX)))
        return kFailure;
    BeginSamples(AiffHeader::kFormOverhead);
    return kSuccess;
}

int AIFFCreator::FinalizeAIFF()
{
    if (!m_bOpen)
        return kSuccess;

    // The leftover bytes must join the count before CompleteFile puts it in the header.
    bool complete = EndSamples();
    if (m_bWriteHeader)
        complete &= CompleteFile();
    complete &= CloseStream();
    return complete ? kSuccess : kFailure;
}

bool AIFFCreator::WriteHeader(int64_t dataBytes)
{
    // 176,400 bytes of 16-bit stereo make 44,100 frames of 4 bytes, a form size of 176,446 and a
    // sound size of 176,408.
    AiffHeader header = {
        .formSize = dataBytes + AiffHeader::kFormOverhead,
        .channels = m_AudioFormat.nChannels,
        .frames = dataBytes / m_nBytesPerFrame,
        .bitsPerSample = m_AudioFormat.wBitsPerSample,
        .soundSize = dataBytes + AiffHeader::kSoundOverhead,
    };
    CAIFFInfo::UINT32ToIEEE754ExtendedFloat(m_AudioFormat.nSamplesPerSec, header.sampleRate);
    return WriteAt(0, &header, sizeof header);
}

bool AIFFCreator::CompleteFile()
{
    constexpr uint8_t kPad = 0;
    const int64_t length = static_cast<int64_t>(sizeof(AiffHeader)) + m_nBytesWritten;
    return WriteHeader(m_nBytesWritten) && (length % 2 == 0 || WriteAt(length, &kPad, sizeof kPad));
}

void CAIFFInfo::UINT32ToIEEE754ExtendedFloat(uint32_t value, unsigned char* bytes)
{
    constexpr int kExponentBias = 16383;
    // 44,100 has its highest bit at 15, so the exponent is 16398 (0x400E) and a shift by 48 brings
    // the leading one, which this format stores, to the top: 40 0E AC 44 and six zero bytes.
    // Without the test, 0 would lead to a shift by 64.
    const int highestBit = value ? 31 - std::countl_zero(value) : 0;
    StoreBigEndian(bytes, static_cast<uint16_t>(kExponentBias + highestBit));
    StoreBigEndian(bytes + 2, uint64_t{value} << (63 - highestBit));
}
