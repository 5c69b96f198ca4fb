/*
 * Converts between blocks and bytes of an open WAVE file, reads and sets its fields, and keeps its
 * root and data sizes right. The answers rest on what OpenInternal left in the members, and Reset
 * clears those for the next file. In RIFF the sizes go into the 32-bit chunk headers; in RF64
 * ChangeDataSize64 puts them into the ds64 record, and MarkSizeUnknown gives the headers the mark
 * that points there.
 */
#include "tags/CWAVInfo.h"

#include "core/services/IKXReader.h"
#include "core/services/Services.h"
#include "tags/StreamAccess.h"

#include <climits>

namespace
{

// Lets `change` alter the ds64 record of an RF64 file, and writes it back when it did.
template <typename Change>
bool ChangeDataSize64(IKXReader& stream, Change change)
{
    DataSize64Header stored;
    if (!ReadAt(stream, DataSize64Header::kPosition, &stored, sizeof(stored)))
        return false;
    DataSize64Header changed = stored;
    change(changed);
    // Only these two sizes are compared, so a change to another field alone is not written.
    return (changed.m_nRIFFSize == stored.m_nRIFFSize && changed.m_nDataSize == stored.m_nDataSize) ||
           WriteAt(stream, DataSize64Header::kPosition, &changed, sizeof(changed));
}

// In RF64 the 32-bit sizes of the root and the data chunk only point at the ds64 record.
bool MarkSizeUnknown(IKXReader& stream, long long position, IFFChunkHeader& header)
{
    const IFFChunkHeader marked{header.m_nID, kChunkSizeUnknown};
    if (header.m_nSize != kChunkSizeUnknown && !WriteAt(stream, position, &marked, kChunkHeaderBytes))
        return false;
    header = marked;
    return true;
}

} // namespace

CWAVInfo::~CWAVInfo()
{
    // Here this class's members still exist and virtual calls still reach its overrides, which no
    // longer holds in the base's destructor.
    CIFFInfo::Close();
}

void CWAVInfo::Reset()
{
    CIFFInfo::Reset();
    m_InfoList = {};
    m_pBroadcastExtension.reset();
    // A record left from an RF64 file would give its sizes to the data chunk of the next file.
    m_pDataSize64.reset();
    m_nRIFFType = RIFF_TYPE_NONE;
    m_StoredFormat = {};
    m_bFormatFound = m_bDataFound = false;
}

long long CWAVInfo::GetByteFromBlock(long long block)
{
    // With 44 header bytes and 32 bits per block, block 100 starts at 44 + 3200 / 8 = 444.
    return m_bOpen ? m_nHeaderBytes + GetBitsPerBlock() * block / 8 : kFailure;
}

long long CWAVInfo::GetBlockFromByte(long long offset)
{
    // An offset inside a block gives that block: with the same numbers, 446 gives 402 * 8 / 32 =
    // 100.
    return m_bOpen ? (offset - m_nHeaderBytes) * 8 / GetBitsPerBlock() : kFailure;
}

bool CWAVInfo::Get(const KXString& name, KXString& value)
{
    return CIFFInfo::Get(name, value) || m_InfoList.Get(name, value);
}

bool CWAVInfo::Set(const KXString& name, KXString value)
{
    if (!name.IsEqualNoCase(kFieldUITSPayload))
        return CIFFInfo::Set(name, value);
    m_strLastError = KXString();
    // An open may stop behind the audio, so the count of UITS chunks is final only once the walk
    // is complete.
    if (!CompleteWalk())
        return false;
    // Other programs read either payload of two, so changing one of them would show in some and not in others.
    if (m_nUITSChunks > 1)
        return RefuseChange(L"The file holds more than one UITS chunk, which programs read differently, so they are "
                            L"left as they are.");
    if (!m_pUITSChunk)
        m_pUITSChunk = std::make_unique<CWAVUITSChunk>();
    m_pUITSChunk->SetText(value);
    return true;
}

KXString CWAVInfo::GetTagFormatString()
{
    const KXString tag = CIFFInfo::GetTagFormatString();
    if (!tag.IsEmpty() || m_InfoList.GetIsEmpty())
        return tag;
    return TranslateString(L"WAVE INFO LIST:\r\n") + m_InfoList.GetTagFormatString();
}

const char* CWAVInfo::GetID3ChunkIDName()
{
    return "id3 ";
}

long long CWAVInfo::GetMaxFileBytes() const
{
    return m_nRIFFType == RIFF_TYPE_RF64 ? LLONG_MAX : CIFFInfo::GetMaxFileBytes();
}

unsigned int CWAVInfo::GetRootChunkLength(IKXReader* stream)
{
    IFFChunkHeader root;
    return stream && ReadAt(*stream, 0, &root, kChunkHeaderBytes) && root.m_nID == kChunkRIFF ? root.m_nSize : 0;
}

bool CWAVInfo::ChangeRootChunkLength(IKXReader* stream, int delta)
{
    IFFChunkHeader root;
    if (!stream || !stream->GetIsOpen() || !ReadAt(*stream, 0, &root, kChunkHeaderBytes))
        return false;
    // The id in the stream decides, not m_nRIFFType, so the stream need not be the one this object
    // opened.
    if (root.m_nID == kChunkRIFF)
    {
        // A negative delta works through unsigned wrap-around: 1000 and -8 give 992.
        root.m_nSize += delta;
        return WriteAt(*stream, 0, &root, kChunkHeaderBytes);
    }
    return root.m_nID == kChunkRF64 && MarkSizeUnknown(*stream, 0, root) &&
           ChangeDataSize64(*stream, [&](DataSize64Header& sizes) { sizes.m_nRIFFSize += delta; });
}

bool CWAVInfo::RepairRootSize(IKXReader& stream)
{
    if (m_nRIFFType != RIFF_TYPE_RF64)
        return CIFFInfo::RepairRootSize(stream);
    const long long size = stream.GetSize() - kChunkHeaderBytes;
    IFFChunkHeader root;
    return ReadAt(stream, 0, &root, kChunkHeaderBytes) && MarkSizeUnknown(stream, 0, root) &&
           ChangeDataSize64(stream, [&](DataSize64Header& sizes) { sizes.m_nRIFFSize = size; });
}

bool CWAVInfo::RepairDataSize(IKXReader& stream, long long position, IFFChunkHeader& header)
{
    if (m_nRIFFType != RIFF_TYPE_RF64)
        return CIFFInfo::RepairDataSize(stream, position, header);
    // The record goes first: if it cannot be written, the chunk's header keeps its old size.
    return ChangeDataSize64(stream, [&](DataSize64Header& sizes) { sizes.m_nDataSize = m_nDataBytes; }) &&
           MarkSizeUnknown(stream, position, header);
}
