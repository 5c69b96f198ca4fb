#include "tags/CWAVInfo.h"

#include "audio/ByteOrder.h"
#include "core/services/IKXReader.h"
#include "tags/DTSHelper.h"
#include "tags/StreamAccess.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr long long kRootBytes = 12;
constexpr long long kPlainFormatBytes = 16;
constexpr size_t kMPEGBitRateOffset = 20;

constexpr uint32_t kCDSampleRate = 44100;
constexpr long long kDTSProbeBytes = 262144;

// An extensible format counts by its sub-format: one that is compressed, such as A-law or AC-3, read as integer PCM
// would be noise.
bool GetIsPCMOrFloat(const WAVEFORMATEXTENSIBLE& format)
{
    return HasFormatTag(format, WAVE_FORMAT_PCM) || HasFormatTag(format, WAVE_FORMAT_IEEE_FLOAT);
}

int32_t GetBitDepth(const WAVEFORMATEXTENSIBLE& format)
{
    if (HasFormatTag(format, WAVE_FORMAT_IEEE_FLOAT) || format.wFormatTag == WAVE_FORMAT_MPEG)
        return format.wBitsPerSample;
    const bool padded = format.wBitsPerSample == 32 && format.wValidBitsPerSample == 24;
    return format.wBitsPerSample | BIT_DEPTH_INTEGER | (padded ? BIT_DEPTH_PADDING_8 : 0);
}

GUID GetSubformat(uint16_t tag)
{
    constexpr uint16_t kTagsWithSubformat[] = {WAVE_FORMAT_PCM, WAVE_FORMAT_IEEE_FLOAT, WAVE_FORMAT_MULAW,
                                               WAVE_FORMAT_MPEG, WAVE_FORMAT_DOLBY_AC3_SPDIF};
    return std::ranges::count(kTagsWithSubformat, tag) > 0 ? SubformatOfTag(tag) : GUID_NULL;
}

CAudioFormat MakeAudioFormat(const WAVEFORMATEXTENSIBLE& stored)
{
    CAudioFormat format;
    format.SetFormatWithLayout(GetBitDepth(stored), stored.nSamplesPerSec, stored.nChannels, /*mask=*/0,
                               /*extensible=*/false, GetSubformat(stored.wFormatTag), /*setChannels=*/true);
    format.nAvgBytesPerSec = stored.nAvgBytesPerSec;
    format.nBlockAlign = stored.nBlockAlign;

    // The record takes whatever it does not know for integer PCM.
    if (HasFormatTag(stored, WAVE_FORMAT_IEEE_FLOAT))
        format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    else if (!HasFormatTag(stored, WAVE_FORMAT_PCM))
        format.wFormatTag = stored.wFormatTag;
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE)
    {
        format.cbSize = kWaveFormatExtensionSize;
        format.SubFormat = stored.SubFormat;
    }
    return format;
}

// The id as it stands, with a question mark for each byte that shows no character.
KXString GetChunkName(uint32_t id)
{
    std::string name(reinterpret_cast<const char*>(&id), sizeof(id));
    for (char& c : name)
        c = c >= ' ' && c <= '~' ? c : '?';
    return KXString(name.c_str());
}

KXString GetSizeRefusal(const CIFFChunk& chunk, uint64_t size, long long fileBytes)
{
    return KXFormatString(
        L"The \"%s\" chunk at byte %d gives a size of %s bytes, more than the %d bytes that follow it in the file.",
        GetChunkName(chunk.m_nID), chunk.m_nPosition, KXIntString(size), fileBytes - chunk.GetBodyPosition());
}

// The chunks whose content the walk reads.
bool GetIsReadChunk(uint32_t id)
{
    return id == ChunkID("LIST") || id == kChunkUITS || id == ChunkID("bext") || id == ChunkID("BEXT") ||
           CIFFInfo::ChunkIsID3(reinterpret_cast<const char*>(&id));
}

} // namespace

int CWAVInfo::OpenInternal(bool onlyPCM, bool allChunks)
{
    const CStreamPositionKeeper keeper(*m_pReader);
    m_nTotalBytes = m_pReader->GetSize();
    const long long firstChunk = ReadRoot();
    if (firstChunk < 0)
        return kFailure;
    m_bWalkComplete = WalkChunks(firstChunk, onlyPCM, allChunks);
    if (!m_bFormatFound || !m_bDataFound)
    {
        // What ended the walk early named itself; otherwise the file lacks the chunk.
        if (m_strLastError.IsEmpty())
            m_strLastError = m_bFormatFound ? L"The file has no data chunk." : L"The file has no format chunk.";
        return kFailure;
    }
    // What ended the walk behind the format and the audio leaves the file readable.
    m_strLastError = KXString();
    m_nTrailerBytes = m_nTotalBytes - m_nHeaderBytes - m_nDataBytes;
    m_bOpen = true;
    return kSuccess;
}

// The position of the first chunk, or -1.
long long CWAVInfo::ReadRoot()
{
    // The walk goes by the file's size, which a stream of unknown length does not give.
    if (m_nTotalBytes < 0)
    {
        m_strLastError =
            L"The file's size is unknown, as a pipe's is, and a WAVE file can be read only where its size is known.";
        return -1;
    }
    uint32_t root[kRootBytes / sizeof(uint32_t)];
    if (!ReadAt(*m_pReader, 0, root, kRootBytes))
    {
        m_strLastError =
            m_nTotalBytes < kRootBytes ? L"The file is too short for a WAVE file." : L"The file cannot be read.";
        return -1;
    }
    m_strLastError = L"The file is no RIFF or RF64 WAVE file.";
    if (root[2] != ChunkID("WAVE"))
        return -1;
    if (root[0] == kChunkRIFF)
    {
        m_strLastError = KXString();
        m_nRIFFType = RIFF_TYPE_RIFF;
        return kRootBytes;
    }
    if (root[0] == kChunkRF64)
    {
        m_strLastError = KXString();
        m_nRIFFType = RIFF_TYPE_RF64;
        return ReadDataSize64();
    }
    return -1;
}

// The position behind the ds64 chunk, or -1.
long long CWAVInfo::ReadDataSize64()
{
    m_pDataSize64 = std::make_unique<DataSize64Chunk>();
    DataSize64Header& header = m_pDataSize64->m_Header;
    const long long tableStart = DataSize64Header::kPosition + sizeof(header);
    if (!ReadAt(*m_pReader, DataSize64Header::kPosition, &header, sizeof(header)))
    {
        m_strLastError = m_nTotalBytes < tableStart ? L"The file ends inside its ds64 chunk."
                                                    : L"The file's ds64 chunk cannot be read.";
        return -1;
    }

    const long long tableBytes = header.m_nTableLength * static_cast<long long>(sizeof(ChunkSize64));
    if (tableStart + tableBytes > m_nTotalBytes)
    {
        m_strLastError = KXFormatString(L"The ds64 chunk lists %d chunk sizes, more than the file holds.",
                                        static_cast<long long>(header.m_nTableLength));
        return -1;
    }
    m_pDataSize64->m_aryTable.resize(header.m_nTableLength);
    if (!ReadAt(*m_pReader, tableStart, m_pDataSize64->m_aryTable.data(), tableBytes))
    {
        m_strLastError = L"The file's ds64 chunk cannot be read.";
        return -1;
    }

    // A ds64 chunk may keep room behind its table, for entries to come, and its size says where the next chunk
    // starts: a walk that went on at the table's end would take those bytes for a chunk and open no such file. A size
    // that falls short of the table is wrong, and the table's end counts. One past the end of the file is refused, not
    // passed over: a save that grew the file would bring that end inside it, where the next walk would start in the
    // middle of a chunk and the saved file would open no more.
    CIFFChunk chunk{{header.m_nID, header.m_nSize}, DataSize64Header::kPosition, header.m_nSize};
    if (chunk.GetBodyEnd() > m_nTotalBytes)
    {
        m_strLastError = GetSizeRefusal(chunk, header.m_nSize, m_nTotalBytes);
        return -1;
    }
    chunk.m_bPadMissing = GetPadIsMissing(chunk);
    return std::max(tableStart + tableBytes, chunk.GetEnd());
}

bool CWAVInfo::GetPadIsMissing(const CIFFChunk& chunk)
{
    if (chunk.m_nBodyBytes % 2 == 0)
        return false;
    if (chunk.GetBodyEnd() >= m_nTotalBytes)
        return true;
    if (m_pReader->GetIsStreaming())
        return false;
    uint8_t bytes[kPadProbeBytes] = {};
    const long long available = std::min<long long>(kPadProbeBytes, m_nTotalBytes - chunk.GetBodyEnd());
    return ReadAt(*m_pReader, chunk.GetBodyEnd(), bytes, available) &&
           ::GetPadIsMissing(std::span<const uint8_t>(bytes, static_cast<size_t>(available)));
}

// True when no chunk is left unread.
bool CWAVInfo::WalkChunks(long long position, bool onlyPCM, bool allChunks)
{
    // Each entry gives the size of the next chunk of its id that is too large for its size field.
    std::vector<ChunkSize64> largeChunks;
    if (m_pDataSize64)
        largeChunks = m_pDataSize64->m_aryTable;

    while (position + kChunkHeaderBytes <= m_nTotalBytes)
    {
        if (m_bDataFound && ((m_bFormatFound && !allChunks) || m_pReader->GetIsStreaming()))
            return false;

        IFFChunkHeader header;
        if (!ReadAt(*m_pReader, position, &header, kChunkHeaderBytes))
        {
            m_strLastError = KXFormatString(L"The chunk header at byte %d cannot be read.", position);
            return false;
        }
        CIFFChunk chunk{header, position, header.m_nSize};
        uint64_t announced = header.m_nSize;
        if (header.m_nID != kChunkData && header.m_nSize == kChunkSizeUnknown)
        {
            const auto large = std::ranges::find(largeChunks, header.m_nID, &ChunkSize64::m_nID);
            if (large != largeChunks.end())
            {
                // A size beyond the file ends the walk all the same. The entry is packed, so it is read by value.
                const uint64_t size = announced = large->m_nSize;
                chunk.m_nBodyBytes = static_cast<long long>(std::min<uint64_t>(size, m_nTotalBytes));
                largeChunks.erase(large);
            }
        }
        if (chunk.m_nID != kChunkData && chunk.GetBodyEnd() > m_nTotalBytes)
        {
            // What is there of a chunk that we read is read. A save that rewrites it gives it the real size, or
            // refuses to lose the rest; one that adds chunks puts them in front of it. Such a chunk takes the format
            // or the audio that its bytes hold where those come behind it, and so the open that lacks them says why.
            m_strLastError = GetSizeRefusal(chunk, announced, m_nTotalBytes);
            if (!GetIsReadChunk(chunk.m_nID))
                break;
            chunk.m_nBodyBytes = m_nTotalBytes - chunk.GetBodyPosition();
        }

        // A chunk that ends the walk stays out of the list, so that a save puts nothing behind it.
        if (const EChunkResult result = ReadChunk(chunk, onlyPCM); result != EChunkResult::Taken)
        {
            if (m_strLastError.IsEmpty())
                m_strLastError =
                    KXFormatString(L"The \"%s\" chunk at byte %d cannot be read.", GetChunkName(chunk.m_nID), position);
            return result == EChunkResult::Unusable;
        }
        chunk.m_bPadMissing = GetPadIsMissing(chunk);
        // Chunks passed over may come in any number, and nothing is saved in this mode.
        if (!m_bAudioOnly || chunk.m_nID == kChunkFormat || chunk.m_nID == kChunkData)
            m_aryChunks.push_back(chunk);
        position = chunk.GetEnd();
    }
    return !m_pReader->GetIsStreaming();
}

CWAVInfo::EChunkResult CWAVInfo::ReadChunk(CIFFChunk& chunk, bool onlyPCM)
{
    if (chunk.m_nID == kChunkFormat)
        return ReadFormatChunk(chunk, onlyPCM);
    if (m_bAudioOnly && chunk.m_nID != kChunkData)
        return EChunkResult::Taken;

    bool read = true;
    if (chunk.m_nID == kChunkData)
        ReadDataChunk(chunk);
    else if (chunk.m_nID == ChunkID("LIST"))
        read = ReadListChunk(chunk);
    else if (chunk.m_nID == kChunkUITS)
        read = ReadUITSChunk(chunk);
    else if (chunk.m_nID == ChunkID("bext") || chunk.m_nID == ChunkID("BEXT"))
        read = ReadBroadcastChunk(chunk);
    else if (ChunkIsID3(reinterpret_cast<const char*>(&chunk.m_nID)))
        read = ReadTagChunk(chunk);
    return read ? EChunkResult::Taken : EChunkResult::Unreadable;
}

bool CWAVInfo::ReadTagChunk(const CIFFChunk& chunk)
{
    // A tag is read, and written back, by its size field, unless the file ends first.
    const bool cut = chunk.GetIsCut(m_nTotalBytes);
    if ((chunk.m_nBodyBytes != chunk.m_nSize && !cut) ||
        ReadID3Tags(static_cast<unsigned int>(chunk.m_nBodyBytes)) == kID3ReadFailed)
        return false;
    // Other programs read either tag of two, so changing one of them would show in some and not in others.
    if (m_nID3ChunkIndex >= 0)
        m_strChunkRefusal = L"The file holds more than one ID3v2 tag, which programs read differently, so they are "
                            L"left as they are.";
    else if (cut && !m_ID3Tag.GetWriteRefusal().IsEmpty())
        m_strChunkRefusal = L"The file ends inside its ID3v2 tag, so the tag is left as it is.";
    m_nID3ChunkIndex = static_cast<int>(m_aryChunks.size());
    return true;
}

CWAVInfo::EChunkResult CWAVInfo::ReadFormatChunk(const CIFFChunk& chunk, bool onlyPCM)
{
    uint8_t bytes[sizeof(WAVEFORMATEXTENSIBLE)] = {};
    const long long available = std::min<long long>(chunk.m_nBodyBytes, sizeof(bytes));
    if (ReadUpTo(*m_pReader, bytes, available) != available)
        return EChunkResult::Unreadable;

    const auto tag = LoadLittleEndian<uint16_t>(bytes);
    const bool isLong = tag == WAVE_FORMAT_EXTENSIBLE || tag == WAVE_FORMAT_MPEG;
    WAVEFORMATEXTENSIBLE format = {};
    std::memcpy(&format, bytes, tag == WAVE_FORMAT_EXTENSIBLE ? sizeof(bytes) : kPlainFormatBytes);
    KXString refusal;
    if (PadToEven(available) < (isLong ? std::ssize(bytes) : kPlainFormatBytes))
        refusal = KXFormatString(L"The format chunk holds %d bytes, too few for its format.", available);
    else if (format.nSamplesPerSec == 0 && !m_bAudioOnly)
        refusal = L"The format chunk gives a sample rate of 0.";
    else if (onlyPCM && !GetIsPCMOrFloat(format))
        refusal = L"The file's samples are not integer or floating-point PCM, which is all that was asked for.";
    if (!refusal.IsEmpty())
    {
        m_strLastError = refusal;
        return EChunkResult::Unusable;
    }

    m_StoredFormat = format;
    m_Format = MakeAudioFormat(format);
    if (tag == WAVE_FORMAT_MPEG && format.nAvgBytesPerSec == 0)
        m_Format.nAvgBytesPerSec = LoadLittleEndian<uint32_t>(bytes + kMPEGBitRateOffset) / 8;
    m_bFormatFound = true;
    return EChunkResult::Taken;
}

void CWAVInfo::ReadDataChunk(CIFFChunk& chunk)
{
    uint64_t announced = chunk.m_nSize;
    bool unknown = chunk.m_nSize == kChunkSizeUnknown;
    if (m_pDataSize64)
    {
        // A program that writes to a pipe cannot come back to fill in the record, and leaves it zero.
        announced = m_pDataSize64->m_Header.m_nDataSize;
        unknown = unknown && announced == 0 && m_pDataSize64->m_Header.m_nRIFFSize == 0;
    }
    const auto remaining = static_cast<uint64_t>(m_nTotalBytes - chunk.GetBodyPosition());
    m_bTruncated = !unknown && announced > remaining;
    chunk.m_nBodyBytes = static_cast<long long>(unknown ? remaining : std::min(announced, remaining));

    m_nHeaderBytes = chunk.GetBodyPosition();
    m_nDataBytes = chunk.m_nBodyBytes;
    m_bDataFound = true;
    DetectDTS(chunk);
}

void CWAVInfo::DetectDTS(const CIFFChunk& chunk)
{
    const bool isCDFormat = m_bFormatFound && m_Format.nChannels == 2 && m_Format.nSamplesPerSec == kCDSampleRate &&
                            m_Format.wBitsPerSample == 16;
    if (!isCDFormat || m_pReader->GetIsStreaming() || (m_pDataSize64 && chunk.m_nSize == kChunkSizeUnknown))
        return;

    KXBuffer probe;
    int channels = m_Format.nChannels;
    if (ReadBuffer(*m_pReader, probe, std::min(chunk.m_nBodyBytes, kDTSProbeBytes)) &&
        DTSHelper().Analyze(probe, channels))
    {
        m_Format.wFormatTag = WAVE_FORMAT_DTS;
        m_Format.nChannels = static_cast<uint16_t>(channels);
    }
}

bool CWAVInfo::ReadListChunk(const CIFFChunk& chunk)
{
    KXBuffer body;
    if (!ReadBuffer(*m_pReader, body, chunk.m_nBodyBytes))
        return false;
    // A list of another kind, such as adtl, leaves the INFO entries read before it.
    if (CWAVInfoListChunk::GetIsInfoList(body))
        m_InfoList.Parse(body);
    return true;
}

bool CWAVInfo::ReadUITSChunk(const CIFFChunk& chunk)
{
    // The payload is written back by the size field, or by what the file holds of it.
    if (chunk.m_nBodyBytes != chunk.m_nSize && !chunk.GetIsCut(m_nTotalBytes))
        return false;
    auto uits = std::make_unique<CWAVUITSChunk>();
    if (!ReadBuffer(*m_pReader, uits->m_bufPayload, chunk.m_nBodyBytes))
        return false;
    uits->m_bufPayload.PadForBlockAlign(2);
    uits->m_nSize = static_cast<uint32_t>(chunk.m_nBodyBytes);
    uits->m_nSizeAsRead = chunk.m_nSize;
    uits->m_nChunkIndex = static_cast<int>(m_aryChunks.size());
    m_pUITSChunk = std::move(uits);
    ++m_nUITSChunks;
    return true;
}

bool CWAVInfo::ReadBroadcastChunk(const CIFFChunk& chunk)
{
    constexpr long long kFieldBytes = sizeof(BroadcastAudioFields);
    m_pBroadcastExtension = std::make_unique<BroadcastAudioExtension>();
    if (chunk.m_nBodyBytes < kFieldBytes)
        return true;
    std::vector<char>& history = m_pBroadcastExtension->m_aryCodingHistory;
    history.resize(chunk.m_nBodyBytes - kFieldBytes);
    return ReadUpTo(*m_pReader, &m_pBroadcastExtension->m_Fields, kFieldBytes) == kFieldBytes &&
           ReadUpTo(*m_pReader, history.data(), std::ssize(history)) == std::ssize(history);
}
