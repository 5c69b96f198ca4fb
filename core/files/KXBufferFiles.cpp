/*
 * Fills a buffer from a file, a URL or an open reader, and writes one to a file. Loading by name
 * is left to CFileLoader; readers and output files are handled in pieces of at most 16 MiB.
 */
#include "core/containers/KXBuffer.h"
#include "core/files/CFileLoader.h"
#include "core/files/KXFile.h"
#include "core/files/KXFileSystem.h"

#include <algorithm>

namespace
{

// Also the most memory that a count can claim before the stream has delivered any of it.
constexpr int64_t kPieceBytes = 16 << 20;

} // namespace

bool KXBuffer::FromFile(const KXFilename& name, int64_t maximumLength, bool allowReader)
{
    CFileLoader loader;
    loader.SetAllowReader(allowReader);
    // A longer source is cut to the maximum and does not fail.
    loader.SetMaximumLength(maximumLength, /*failWhenLonger=*/false);
    return loader.LoadBuffer(name, *this);
}

bool KXBuffer::FromReader(IKXReader* reader, int64_t count)
{
    Empty();
    if (!reader || !reader->GetIsOpen())
        return false;
    // Means the rest from the current position; with an unknown size, the loop runs until a read
    // comes short.
    if (count == -1)
        count = reader->GetSize() < 0 ? INT64_MAX : reader->GetSize() - reader->GetPosition();

    while (m_nSize < count)
    {
        const int wanted = static_cast<int>(std::min(count - m_nSize, kPieceBytes));
        unsigned char* block = GetAppendBlock(wanted);
        if (!block)
        {
            Empty();
            return false;
        }
        // The block was added at full size, so what Read did not fill is taken off again. A
        // request for 20 MiB asks for 16 and then 4.
        if (RemoveRight(wanted - std::max(reader->Read(block, wanted), 0)))
            break;
    }
    return !IsEmpty();
}

bool KXBuffer::ToFile(const KXFilename& name, int limit) const
{
    return s_ToFile(name, m_pData, limit == kWholeContent ? m_nSize : std::min<int64_t>(limit, m_nSize));
}

bool KXBuffer::s_ToFile(const KXFilename& name, const unsigned char* data, int64_t count)
{
    KXFile file(name, KXFile::AccessWrite, KXFile::ShareReadWrite, KXFile::CreateAlways);
    // The folders must exist before Open. Empty data is refused only after it, so the file has
    // been made or emptied by then.
    if (!KXFileSystem::MakeDirectoryTreeForFile(name) || !file.Open() || !data || count < 1)
        return false;
    for (int64_t done = 0; done < count; done += kPieceBytes)
    {
        // Write takes an unsigned count, which a very large buffer would overflow in one call.
        if (!file.Write(data + done, static_cast<unsigned>(std::min(count - done, kPieceBytes))))
            return false;
    }
    return file.FlushFile() && file.Close();
}
