/*
 * Decompresses gzip data in chunks, from memory into a buffer or from file to file. Both methods
 * open a stream and hand it to Drain with a sink that stores each chunk, and a sink that returns
 * false ends the work. Without a zlib object both fail.
 */
#include "core/files/CZLibHelper.h"

#include "core/containers/KXBuffer.h"
#include "core/files/KXFile.h"
#include "core/files/KXFileSystem.h"
#include "core/services/IKXZLib.h"
#include "core/services/Services.h"

namespace
{

constexpr int kChunkBytes = 16384;

// True when the stream ended cleanly and the sink took every chunk.
template <class Sink>
bool Drain(IKXZLibStream& stream, Sink sink)
{
    unsigned char chunk[kChunkBytes];
    for (;;)
    {
        const int count = stream.Read(chunk, kChunkBytes);
        // Zero is the clean end, a negative count an error.
        if (count <= 0)
            return count == 0;
        if (!sink(chunk, count))
            return false;
    }
}

} // namespace

CZLibHelper::CZLibHelper() : m_pZLib(CreateZLib()) {}

CZLibHelper::~CZLibHelper() = default;

bool CZLibHelper::DecompressGZipBuffer(KXBuffer& out, const unsigned char* data, int length)
{
    // Nothing of the earlier content stays, even on failure; the buffer may then hold the chunks
    // that came before the error.
    out.Empty(/*freeMemory=*/true);
    const std::unique_ptr<IKXZLibStream> stream(m_pZLib ? m_pZLib->OpenGZipMemory(data, length) : nullptr);
    const auto append = [&](const unsigned char* chunk, int count) { return out.Append(chunk, count); };
    return stream && Drain(*stream, append) && !out.IsEmpty();
}

bool CZLibHelper::DecompressFile(const KXString& source, const KXString& destination, const std::atomic<bool>* cancel)
{
    const KXString& target = destination.IsEmpty() ? source : destination;
    std::unique_ptr<IKXZLibStream> stream(m_pZLib ? m_pZLib->OpenGZipFile(source) : nullptr);
    if (!stream)
        return false;

    // A file that has the temporary name already may be the user's, or even the source.
    KXString temporary = target + L".tmp";
    KXFileSystem::MakeUniqueFilename(temporary);
    KXFile file(KXFilename::FromLiteral(temporary), KXFile::AccessReadWrite, KXFile::ShareNone, KXFile::CreateNew);
    if (!file.Open())
        return false;

    const auto write = [&](const unsigned char* chunk, int count) {
        // A cancel is noticed after each chunk and counts as a failed write, so the temporary file
        // is deleted.
        return file.Write(chunk, count) && !(cancel && *cancel);
    };
    const bool drained = Drain(*stream, write);
    // Releases the source before the replacing, as the target may be that very file.
    stream.reset();
    // Only a file that also closed without error may replace the target.
    if (drained && file.Close())
        return KXFileSystem::SafeReplaceFile(target, temporary, 0, /*deleteNewOnFailure=*/true, /*keepTimeInfo=*/false);
    KXFileSystem::DeleteFile(temporary);
    return false;
}
