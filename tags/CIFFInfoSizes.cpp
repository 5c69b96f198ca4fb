/*
 * Keeps the sizes in a file's root and data chunk headers in step with the real lengths of the
 * file and its audio. FixBadRootChunkSize and FixBadDataChunkSize check the state of the open
 * file, then hand over to RepairRootSize and RepairDataSize, which CWAVInfo overrides for RF64.
 * The versions here end in WriteChunkHeader, which passes the size through FlipLong before it is
 * written.
 */
#include "tags/CIFFInfo.h"

#include "core/services/IKXReader.h"
#include "tags/StreamAccess.h"

#include <climits>

void CIFFInfo::FlipLong(unsigned char*) {}

bool CIFFInfo::ChangeRootChunkLength(IKXReader*, int)
{
    return false;
}

unsigned int CIFFInfo::GetRootChunkLength(IKXReader*)
{
    return 0;
}

// True only when a byte was written, so an even size gives false just as a failed write does.
bool CIFFInfo::PadOneByteAtCurrentPositionIfNeeded(IKXReader* stream, unsigned int size)
{
    const uint8_t pad = 0;
    return stream && size % 2 != 0 && WriteAll(*stream, &pad, 1);
}

long long CIFFInfo::GetMaxFileBytes() const
{
    // The size field does not count its own header, so the header comes on top of what 32 bits can
    // hold.
    return kChunkHeaderBytes + UINT_MAX;
}

bool CIFFInfo::WriteChunkHeader(long long position, uint32_t id, uint32_t size)
{
    return WriteChunkHeader(*m_pReader, position, id, size);
}

bool CIFFInfo::WriteChunkHeader(IKXReader& stream, long long position, uint32_t id, uint32_t size)
{
    IFFChunkHeader header{id, size};
    FlipLong(reinterpret_cast<unsigned char*>(&header.m_nSize));
    return WriteAt(stream, position, &header, kChunkHeaderBytes);
}

bool CIFFInfo::FixBadRootChunkSize()
{
    if (!m_bOpen)
        return false;
    const CStreamPositionKeeper keeper(*m_pReader);
    return RepairRootSize(*m_pReader);
}

bool CIFFInfo::FixBadDataChunkSize()
{
    if (!GetDataEndsFile())
        return false;
    const CStreamPositionKeeper keeper(*m_pReader);
    CIFFChunk& data = m_aryChunks.back();
    return RepairDataSize(*m_pReader, data.m_nPosition, data) && PadDataAtEndOfFile();
}

// False where the size could not be written, or where the length does not fit the 32-bit field: its low bits would
// tell readers that the file ends gigabytes early, and a save that went on would be told it had succeeded.
bool CIFFInfo::RepairRootSize(IKXReader& stream)
{
    IFFChunkHeader root;
    if (!ReadAt(stream, 0, &root, kChunkHeaderBytes))
        return false;
    if (root.m_nID != kChunkRIFF && root.m_nID != kChunkFORM)
        return true;

    FlipLong(reinterpret_cast<unsigned char*>(&root.m_nSize));
    // A file of 1044 bytes needs a root size of 1036.
    const long long size = stream.GetSize() - kChunkHeaderBytes;
    return size == root.m_nSize ||
           (size <= UINT_MAX && WriteChunkHeader(stream, 0, root.m_nID, static_cast<uint32_t>(size)));
}

bool CIFFInfo::RepairDataSize(IKXReader& stream, long long position, IFFChunkHeader& header)
{
    if (m_nDataBytes > UINT_MAX)
        return false;
    const auto size = static_cast<uint32_t>(m_nDataBytes);
    if (header.m_nSize != size && !WriteChunkHeader(stream, position, header.m_nID, size))
        return false;
    // Set only after the write worked, so a failure leaves the old size in memory as well.
    header.m_nSize = size;
    return true;
}

bool CIFFInfo::GetDataEndsFile() const
{
    // The open test comes first, since back() needs a list that is not empty.
    return m_bOpen && m_aryChunks.back().m_nID == kChunkData && m_aryChunks.back().GetBodyEnd() == m_nTotalBytes;
}

bool CIFFInfo::PadDataAtEndOfFile()
{
    const long long missing = m_aryChunks.back().GetPaddedEnd() - m_nTotalBytes;
    if (!WriteZerosAt(*m_pReader, m_nTotalBytes, missing))
        return false;
    m_nTotalBytes += missing;
    // The pad is neither header nor audio, so it counts as trailer, and the three parts still add
    // up to the total.
    m_nTrailerBytes += missing;
    m_bTruncated = false;
    return true;
}
