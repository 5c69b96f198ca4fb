/*
 * Moves bytes between memory and a stream, or from one place in a stream to another, in pieces
 * small enough for the stream's int counts. Reads and writes both go through TransferInPieces;
 * ReadAt and WriteAt put a seek before them, and CopyRange and WriteZerosAt work block by block on
 * top of these. The stream's position is the state they share: ReadUpTo, ReadBuffer and WriteAll
 * start wherever it stands and do not put it back.
 */
#include "tags/StreamAccess.h"

#include "core/containers/KXBuffer.h"
#include "core/services/IKXReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace
{

constexpr long long kMaxTransferBytes = 1 << 30; // The stream counts in an int.
constexpr long long kMoveBlockBytes = 1 << 20;

// Runs `transfer(offset, count)` over the range until one call falls short; gives the bytes done.
template <typename Transfer>
long long TransferInPieces(long long count, Transfer transfer)
{
    long long done = 0;
    while (done < count)
    {
        const int wanted = static_cast<int>(std::min(count - done, kMaxTransferBytes));
        const int got = transfer(done, wanted);
        // A negative result counts as nothing done, and since it is less than `wanted` it also
        // ends the loop.
        done += std::max(got, 0);
        if (got < wanted)
            break;
    }
    return done;
}

} // namespace

bool SeekTo(IKXReader& stream, long long position)
{
    return stream.GetPosition() == position || stream.Seek(position, IKXReader::SeekBegin) == position;
}

long long ReadUpTo(IKXReader& stream, void* bytes, long long count)
{
    return TransferInPieces(
        count, [&](long long offset, int piece) { return stream.Read(static_cast<uint8_t*>(bytes) + offset, piece); });
}

bool ReadBuffer(IKXReader& stream, KXBuffer& buffer, long long count)
{
    // Reading into a separate buffer leaves the caller's content untouched when memory or data run
    // short.
    KXBuffer bytes(count, /*zero=*/false);
    if (bytes.GetSize() != count || ReadUpTo(stream, bytes.GetData(), count) != count)
        return false;
    buffer.Swap(bytes);
    return true;
}

bool ReadAt(IKXReader& stream, long long position, void* bytes, long long count)
{
    return SeekTo(stream, position) && ReadUpTo(stream, bytes, count) == count;
}

bool WriteAll(IKXReader& stream, const void* bytes, long long count)
{
    const auto write = [&](long long offset, int piece) {
        return stream.Write(static_cast<const uint8_t*>(bytes) + offset, piece);
    };
    return TransferInPieces(count, write) == count;
}

bool WriteAt(IKXReader& stream, long long position, const void* bytes, long long count)
{
    return SeekTo(stream, position) && WriteAll(stream, bytes, count);
}

bool WriteZerosAt(IKXReader& stream, long long position, long long count)
{
    // A negative count gives an empty block and no writes, and the call succeeds.
    const std::vector<uint8_t> zeros(std::clamp(count, 0LL, kMoveBlockBytes));
    for (long long done = 0; done < count; done += kMoveBlockBytes)
    {
        if (!WriteAt(stream, position + done, zeros.data(), std::min(count - done, kMoveBlockBytes)))
            return false;
    }
    return true;
}

bool MoveRange(IKXReader& stream, long long from, long long to, long long count)
{
    return from == to || CopyRange(stream, from, stream, to, count);
}

bool CopyRange(IKXReader& from, long long fromPosition, IKXReader& to, long long toPosition, long long count)
{
    // A move towards the end of its own stream starts with its last block, so that nothing is overwritten before it
    // is read.
    const bool backwards = &from == &to && toPosition > fromPosition;
    std::vector<uint8_t> block(std::min(count, kMoveBlockBytes));
    for (long long done = 0; done < count; done += kMoveBlockBytes)
    {
        const long long bytes = std::min(count - done, kMoveBlockBytes);
        // Going backwards over 2.5 MiB, the blocks start at 1.5 MiB, 0.5 MiB and 0, with the short
        // one last.
        const long long offset = backwards ? count - done - bytes : done;
        if (!ReadAt(from, fromPosition + offset, block.data(), bytes))
        {
            errno = EIO;
            return false;
        }
        if (!WriteAt(to, toPosition + offset, block.data(), bytes))
            return false;
    }
    return true;
}

// The keeper holds a reference, so the stream must outlive it.
CStreamPositionKeeper::CStreamPositionKeeper(IKXReader& stream) : m_Stream(stream), m_nPosition(stream.GetPosition()) {}

CStreamPositionKeeper::~CStreamPositionKeeper()
{
    // A destructor cannot return a result, so a failed seek goes unreported.
    SeekTo(m_Stream, m_nPosition);
}
