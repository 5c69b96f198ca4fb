#include "codecs/ape/APECompress.h"

#include "codecs/ape/FileWriter.h"
#include "codecs/ape/FrameEncoder.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace APE
{

namespace
{

bool IsSupported(const WaveFormat& format)
{
    const bool hasDepth = format.bitsPerSample == 8 || format.bitsPerSample == 16 || format.bitsPerSample == 24;
    const bool hasChannels = format.channels == 1 || format.channels == 2;
    return format.formatTag == WaveFormat::kIntegerPCM && hasDepth && hasChannels && format.sampleRate > 0;
}

class Compressor final : public IAPECompress
{
public:
    Status Start(const char* path, const WaveFormat& format, int64_t maxAudioBytes, int level) override
    {
        m_File.reset();
        m_Status = Status::BadState;
        if (!IsSupported(format))
            return Status::BadFormat;
        if (!IsValidLevel(level))
            return Status::BadLevel;

        m_Format = format;
        m_nLevel = level;
        m_nFrameBytes = size_t{GetBlocksPerFrame(level)} * format.GetBlockBytes();
        m_aryPending.clear();
        m_aryPending.reserve(m_nFrameBytes);
        return m_Status = m_File.emplace(format, level, maxAudioBytes).Open(path);
    }

    Status AddData(const uint8_t* data, int64_t bytes) override
    {
        while (m_Status == Status::Ok && bytes > 0)
        {
            const int64_t taken = std::min(bytes, static_cast<int64_t>(m_nFrameBytes - m_aryPending.size()));
            m_aryPending.insert(m_aryPending.end(), data, data + taken);
            data += taken;
            bytes -= taken;
            if (m_aryPending.size() == m_nFrameBytes)
                WritePending();
        }
        return m_Status;
    }

    Status Finish() override
    {
        if (m_Status == Status::Ok)
            WritePending();
        if (m_Status == Status::Ok)
            m_Status = m_File->Finish();
        m_File.reset();
        return m_Status == Status::Ok ? std::exchange(m_Status, Status::BadState) : m_Status;
    }

private:
    void WritePending()
    {
        const auto blocks = static_cast<uint32_t>(m_aryPending.size() / m_Format.GetBlockBytes());
        if (blocks == 0)
            return;
        EncodeFrame({m_aryPending.data(), blocks * m_Format.GetBlockBytes()}, m_Format, m_nLevel, m_aryFrame);
        m_Status = m_File->AddFrame(m_aryFrame, blocks);
        m_aryPending.clear();
    }

    Status m_Status = Status::BadState;
    WaveFormat m_Format;
    int m_nLevel = 0;
    size_t m_nFrameBytes = 0;
    std::vector<uint8_t> m_aryPending;
    std::vector<uint8_t> m_aryFrame;
    std::optional<FileWriter> m_File;
};

} // namespace

bool IsValidLevel(int level)
{
    return level == kLevelFast || level == kLevelNormal || level == kLevelHigh || level == kLevelExtraHigh;
}

std::unique_ptr<IAPECompress> CreateIAPECompress()
{
    return std::make_unique<Compressor>();
}

} // namespace APE
