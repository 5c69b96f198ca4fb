#include "encoders/CDSDEncoderPlugin.h"

#include "core/files/KXFileSystem.h"
#include "core/services/Services.h"
#include "core/threads/UsableProcessors.h"

#include <algorithm>
#include <array>

namespace
{

// By channel count: mono, stereo, 3.0, 3.1, 5.0 and 5.1.
constexpr uint32_t kChannelTypes[] = {0, 1, 2, 3, 5, 6, 7};

constexpr auto kReversedBits = [] {
    std::array<uint8_t, 256> table = {};
    for (size_t byte = 1; byte < table.size(); ++byte)
        table[byte] = static_cast<uint8_t>(table[byte / 2] >> 1 | byte << 7);
    return table;
}();

// Empty for a format that the converter takes: `record` as the host gave it, `format` as read from it.
KXString GetUnsupportedReason(const tWAVEFORMATEX& record, const CAudioFormat& format)
{
    // The sample type is asked of the record itself, because CAudioFormat takes a tag that it does not know, and floats
    // of other sizes, for integers.
    const bool floating = HasFormatTag(record, WAVE_FORMAT_IEEE_FLOAT);
    const int bits = floating ? record.wBitsPerSample : format.wBitsPerSample;
    if (floating ? bits != 32 && bits != 64 : !HasFormatTag(record, WAVE_FORMAT_PCM) || bits < 8 || bits > 32)
        return L"DSD takes integer samples of up to 32 bits and floats of 32 or 64 bits";
    if (format.nChannels == 0 || format.nChannels >= std::size(kChannelTypes))
        return L"DSD takes 1 to 6 channels";
    if (format.nSamplesPerSec < CDSDEncoder::kLowestInputRate)
        return L"DSD takes no input below 100 Hz";
    return {};
}

} // namespace

bool CDSDEncoderPlugin::StartBufferBased(const tWAVEFORMATEX* format, int64_t)
{
    m_bRunning = false;
    m_pReader.reset();
    m_PCMFormat.SetFormat(format);
    m_strLastError = GetUnsupportedReason(format ? *format : m_PCMFormat, m_PCMFormat);
    if (!m_strLastError.IsEmpty())
        return false;

    // The converter comes first: what it refuses must not cost an existing file.
    const int dsdRate = GetSettingInt(kSettingSampleRate);
    m_pDSDEncoder = std::make_unique<CDSDEncoder>();
    if (!m_pDSDEncoder->Initialize(m_PCMFormat, dsdRate, /*packedOutput=*/false) || !CreateFile(dsdRate))
    {
        m_pDSDEncoder.reset();
        m_pReader.reset();
        return false;
    }

    m_pDSDEncoder->SetWorkerCount(GetUsableProcessorCount());
    // Whole blocks go to the file as they come, so that the output waiting stays small.
    m_pDSDEncoder->SetDrain([this] { return OutputFromEncoder(/*final=*/false); });
    m_DSDFormat = m_pDSDEncoder->m_DSDFormat;
    m_nBytesPerChannel = 0;
    m_Frames.Reset(m_PCMFormat.nBlockAlign);
    return m_bRunning = true;
}

bool CDSDEncoderPlugin::EncodeBufferBased(unsigned char* data, int bytes)
{
    const auto encode = [this](const uint8_t* frames, size_t count) { return EncodeFrames(frames, count); };
    return m_bRunning = m_bRunning && bytes >= 0 && m_Frames.Feed({data, static_cast<size_t>(bytes)}, encode);
}

bool CDSDEncoderPlugin::FinishBufferBased()
{
    if (!m_pReader)
        return false;
    const bool written =
        m_bRunning && m_pDSDEncoder->Encode(0, /*last=*/true) && OutputFromEncoder(/*final=*/true) && CompleteHeader();
    // A finished encoder keeps no threads.
    if (m_pDSDEncoder)
        m_pDSDEncoder->SetWorkerCount(0);
    const bool closed = m_pReader->Close();
    m_pReader.reset();
    m_bRunning = false;
    return written && closed;
}

void CDSDEncoderPlugin::LoadDefaultSettings()
{
    SetSettingInt(kSettingSampleRate, kDefaultSampleRate);
}

void CDSDEncoderPlugin::ValidateSettings()
{
    const int rate = GetSettingInt(kSettingSampleRate);
    if (rate != kDSD64Rate && rate != kDSD128Rate && rate != kDSD256Rate)
        LoadDefaultSettings();
}

bool CDSDEncoderPlugin::CreateFile(int dsdRate)
{
    m_pReader.reset(CreateGenericReader(m_strDestinationFilename));
    if (!m_pReader || !m_pReader->OpenForWriting())
        return false;

    m_DSFHeader = {};
    m_DSFHeader.format.channelType = kChannelTypes[m_PCMFormat.nChannels];
    m_DSFHeader.format.channels = m_PCMFormat.nChannels;
    m_DSFHeader.format.sampleRate = static_cast<uint32_t>(dsdRate);
    if (Write(&m_DSFHeader, sizeof m_DSFHeader))
        return true;

    m_pReader.reset();
    KXFileSystem::DeleteFile(m_strDestinationFilename);
    return false;
}

bool CDSDEncoderPlugin::EncodeFrames(const uint8_t* frames, size_t count)
{
    // A host's buffer fits in an int, and so do its frames.
    return m_pDSDEncoder->Encode(frames, static_cast<int>(count), /*last=*/false);
}

// Writes the whole blocks that wait, and with `final` also the rest, padded with zeros.
bool CDSDEncoderPlugin::OutputFromEncoder(bool final)
{
    constexpr size_t kBlockBytes = DSFHeader::kBlockBytes;
    KXBuffer& source = m_pDSDEncoder->m_bufDSD;
    const size_t channels = m_DSDFormat.nChannels;
    const size_t waiting = static_cast<size_t>(source.GetSize()) / channels;
    const size_t taken = final ? waiting : waiting - waiting % kBlockBytes;

    std::vector<uint8_t> blocks((taken + kBlockBytes - 1) / kBlockBytes * kBlockBytes * channels);
    const uint8_t* next = source.GetData();
    for (size_t i = 0; i < taken; ++i)
    {
        const size_t position = i / kBlockBytes * kBlockBytes * channels + i % kBlockBytes;
        for (size_t channel = 0; channel < channels; ++channel)
            blocks[position + channel * kBlockBytes] = kReversedBits[*next++];
    }
    source.RemoveLeft(static_cast<int64_t>(taken * channels));
    m_nBytesPerChannel += static_cast<int64_t>(taken);
    return blocks.empty() || Write(blocks.data(), blocks.size());
}

bool CDSDEncoderPlugin::CompleteHeader()
{
    const long long size = m_pReader->GetSize();
    m_DSFHeader.file.fileSize = size;
    m_DSFHeader.format.sampleCount = m_nBytesPerChannel * 8;
    m_DSFHeader.data.size = size - offsetof(DSFHeader, data);
    return size >= 0 && m_pReader->Seek(0, IKXReader::SeekBegin) == 0 && Write(&m_DSFHeader, sizeof m_DSFHeader);
}

bool CDSDEncoderPlugin::Write(const void* data, size_t bytes)
{
    return bytes <= INT32_MAX && m_pReader->Write(data, static_cast<int>(bytes)) == static_cast<int>(bytes);
}
