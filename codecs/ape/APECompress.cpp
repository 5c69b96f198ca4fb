#include "codecs/ape/APECompress.h"

#include "codecs/OrderedPipeline.h"
#include "codecs/ape/FileWriter.h"
#include "codecs/ape/FrameEncoder.h"

#include <algorithm>
#include <exception>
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

// A frame in the making: its PCM, then its compressed bytes.
struct FrameJob
{
    std::vector<uint8_t> pcm;
    std::vector<uint8_t> frame;
};

// What the frames in flight may hold at most, PCM and compressed bytes together.
size_t GetBudgetBytes(int level)
{
    constexpr size_t kMiB = 1024 * 1024;
    return level == kLevelExtraHigh ? 40 * kMiB : 12 * kMiB;
}

// Room for the compressed bytes of a frame: incompressible PCM comes out a few per cent larger. Reserved whole, so
// that growing never holds two copies, and given back after a frame that needed more.
size_t GetFrameRoom(size_t pcmBytes)
{
    constexpr size_t kFixedBytes = 4096;
    return pcmBytes + pcmBytes / 8 + kFixedBytes;
}

// Frames are compressed on worker threads and reach the file in stream order on the caller's thread.
class Compressor final : public IAPECompress
{
public:
    explicit Compressor(int processors) : m_nProcessors(processors) {}

    Status Start(const char* path, const WaveFormat& format, int64_t maxAudioBytes, int level) override
    {
        m_pPipeline.reset();
        m_File.reset();
        m_Status = Status::BadState;
        if (!IsSupported(format))
            return Status::BadFormat;
        if (!IsValidLevel(level))
            return Status::BadLevel;

        m_Format = format;
        m_nLevel = level;
        m_nFrameBytes = size_t{GetBlocksPerFrame(level)} * format.GetBlockBytes();
        m_pPending = nullptr;
        m_Status = m_File.emplace(format, level, maxAudioBytes).Open(path);
        if (m_Status == Status::Ok)
        {
            m_pPipeline = std::make_unique<codecs::OrderedPipeline<FrameJob>>(
                codecs::PlanPipeline(m_nProcessors, m_nFrameBytes + GetFrameRoom(m_nFrameBytes), GetBudgetBytes(level)),
                [this](FrameJob& job, int) {
                    job.frame.reserve(GetFrameRoom(m_nFrameBytes));
                    EncodeFrame(job.pcm, m_Format, m_nLevel, job.frame);
                },
                [this](FrameJob& job) { return Deliver(job); });
        }
        return m_Status;
    }

    Status AddData(const uint8_t* data, int64_t bytes) override
    {
        const FailOnThrow guard(m_Status);
        while (m_Status == Status::Ok && bytes > 0)
        {
            if (!m_pPending && !StartPending())
                break;
            std::vector<uint8_t>& pcm = m_pPending->pcm;
            const int64_t taken = std::min(bytes, static_cast<int64_t>(m_nFrameBytes - pcm.size()));
            pcm.insert(pcm.end(), data, data + taken);
            data += taken;
            bytes -= taken;
            if (pcm.size() == m_nFrameBytes)
                SubmitPending();
        }
        return m_Status;
    }

    Status Finish() override
    {
        const FailOnThrow guard(m_Status);
        if (m_Status == Status::Ok && m_pPending)
        {
            std::vector<uint8_t>& pcm = m_pPending->pcm;
            pcm.erase(pcm.end() - static_cast<std::ptrdiff_t>(pcm.size() % m_Format.GetBlockBytes()), pcm.end());
            if (!pcm.empty())
                SubmitPending();
        }
        if (m_Status == Status::Ok)
            m_pPipeline->Flush();
        if (m_Status == Status::Ok)
            m_Status = m_File->Finish();
        m_pPipeline.reset();
        m_File.reset();
        return m_Status == Status::Ok ? std::exchange(m_Status, Status::BadState) : m_Status;
    }

private:
    // An exception that leaves AddData or Finish, such as a worker's lack of memory, loses the frames in flight: the
    // stream has failed, and answers so until the next Start.
    class FailOnThrow
    {
    public:
        explicit FailOnThrow(Status& status) : m_Status(status) {}
        ~FailOnThrow()
        {
            if (std::uncaught_exceptions() > m_nExceptions)
                m_Status = Status::WriteFailed;
        }
        FailOnThrow(const FailOnThrow&) = delete;
        FailOnThrow& operator=(const FailOnThrow&) = delete;

    private:
        Status& m_Status;
        int m_nExceptions = std::uncaught_exceptions();
    };

    bool StartPending()
    {
        m_pPending = m_pPipeline->GetNext();
        if (!m_pPending)
            return false;
        m_pPending->pcm.clear();
        m_pPending->pcm.reserve(m_nFrameBytes);
        return true;
    }

    void SubmitPending()
    {
        m_pPending = nullptr;
        m_pPipeline->Submit();
    }

    bool Deliver(FrameJob& job)
    {
        const auto blocks = static_cast<uint32_t>(job.pcm.size() / m_Format.GetBlockBytes());
        job.pcm.clear();
        m_Status = m_File->AddFrame(job.frame, blocks);
        if (job.frame.capacity() > GetFrameRoom(m_nFrameBytes))
            job.frame = {};
        return m_Status == Status::Ok;
    }

    int m_nProcessors;
    Status m_Status = Status::BadState;
    WaveFormat m_Format;
    int m_nLevel = 0;
    size_t m_nFrameBytes = 0;
    std::optional<FileWriter> m_File;
    FrameJob* m_pPending = nullptr;
    // After the file: it delivers what it still holds before the file goes.
    std::unique_ptr<codecs::OrderedPipeline<FrameJob>> m_pPipeline;
};

} // namespace

bool IsValidLevel(int level)
{
    return level == kLevelFast || level == kLevelNormal || level == kLevelHigh || level == kLevelExtraHigh;
}

std::unique_ptr<IAPECompress> CreateIAPECompress(int processors)
{
    return std::make_unique<Compressor>(processors);
}

} // namespace APE
