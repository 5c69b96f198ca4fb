/*
 * Reads gzip data as a stream, from a file or from memory, and unpacks single zlib buffers in one
 * call. Both sources share GZipStream: Read drives inflate, Fill brings in the next file block
 * when the input is used up, and StartNextMember moves on after a finished member. A failure
 * sticks, so later reads return -1 as well.
 */
#define ZLIB_CONST

#include "host/tools/ZLib.h"

#include "core/text/KXString.h"
#include "host/tools/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <vector>
#include <zlib.h>

namespace
{

// Adding 16 makes zlib expect a gzip header and trailer instead of its own.
constexpr int kGZipWindowBits = MAX_WBITS + 16;
constexpr size_t kFileBlockBytes = 1 << 16;

// One or more gzip members, which zeros may follow.
class GZipStream final : public IKXZLibStream
{
public:
    // Starts with no input at all; the first Fill then reads from the file.
    explicit GZipStream(Descriptor file) : GZipStream(nullptr, 0)
    {
        m_File = std::move(file);
        m_aryBlock.resize(kFileBlockBytes);
    }

    GZipStream(const void* data, int bytes)
    {
        m_bFailed = inflateInit2(&m_Stream, kGZipWindowBits) != Z_OK;
        // The data is not copied, so it must outlive the stream.
        m_Stream.next_in = static_cast<const Bytef*>(data);
        m_Stream.avail_in = bytes;
    }

    ~GZipStream() override { inflateEnd(&m_Stream); }

    int Read(void* buffer, int bytes) override
    {
        if (bytes < 1)
            return -1;

        m_Stream.next_out = static_cast<Bytef*>(buffer);
        m_Stream.avail_out = bytes;
        while (!m_bFailed && m_Stream.avail_out > 0 && (m_bInMember || StartNextMember()))
        {
            // Even without input there may be output left; when there is none, the data was cut short.
            Fill();
            // Z_STREAM_END only ends the member. No progress gives Z_BUF_ERROR, which counts as a
            // failure like other errors.
            const int result = inflate(&m_Stream, Z_NO_FLUSH);
            m_bInMember = result == Z_OK;
            m_bFailed |= result != Z_OK && result != Z_STREAM_END;
        }
        // A short count, or 0, means the end of the data.
        return m_bFailed ? -1 : bytes - static_cast<int>(m_Stream.avail_out);
    }

private:
    // Whether there is input.
    bool Fill()
    {
        if (m_Stream.avail_in == 0 && m_File)
        {
            const ssize_t count = TEMP_FAILURE_RETRY(read(m_File.Get(), m_aryBlock.data(), m_aryBlock.size()));
            m_bFailed |= count < 0;
            m_Stream.next_in = m_aryBlock.data();
            m_Stream.avail_in = count < 0 ? 0 : count;
        }
        return m_Stream.avail_in > 0;
    }

    bool StartNextMember()
    {
        // After a member, the bytes 0 0 31 skip two and start a new member at 31; zeros up to the
        // end just finish the stream.
        for (; Fill(); ++m_Stream.next_in, --m_Stream.avail_in)
        {
            if (*m_Stream.next_in != 0)
                return inflateReset(&m_Stream) == Z_OK;
        }
        return false;
    }

    z_stream m_Stream{};
    Descriptor m_File;
    std::vector<Bytef> m_aryBlock;
    bool m_bInMember = true;
    bool m_bFailed = false;
};

class Decompressor final : public IKXZLibDecompressor
{
public:
    bool Decompress(const void* input, int inputBytes, void* output, int* outputBytes) override
    {
        if (!input || !output || inputBytes < 1 || *outputBytes < 1)
            return false;

        // Holds the room in the output on entry and the bytes written afterwards. Too little room
        // fails and leaves *outputBytes unchanged.
        uLongf produced = *outputBytes;
        if (uncompress(static_cast<Bytef*>(output), &produced, static_cast<const Bytef*>(input), inputBytes) != Z_OK)
            return false;
        *outputBytes = static_cast<int>(produced);
        return true;
    }
};

} // namespace

IKXZLibStream* ZLib::OpenGZipFile(const wchar_t* path)
{
    Descriptor file(open(KXSystemPath(path), O_RDONLY | O_CLOEXEC));
    return file ? new GZipStream(std::move(file)) : nullptr;
}

IKXZLibStream* ZLib::OpenGZipMemory(const void* data, int bytes)
{
    return data && bytes > 0 ? new GZipStream(data, bytes) : nullptr;
}

IKXZLibDecompressor* ZLib::CreateDecompressor()
{
    return new Decompressor;
}
