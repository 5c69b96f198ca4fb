#include "tags/CIFFInfo.h"

#include "core/services/IKXReader.h"
#include "tags/StreamAccess.h"

#include <algorithm>
#include <climits>
#include <cstring>

// A save leaves the file as: the chunks that stay, in their order; the new ID3 chunk; the new UITS chunk; the tail,
// which is whatever followed the last chunk.
struct CIFFInfo::SavePlan
{
    KXBuffer m_bufTag;
    uint32_t m_nTagID = 0;
    bool m_bOverwriteTag = false;
    bool m_bAppendTag = false;
    bool m_bAppendUITS = false;

    std::vector<CIFFChunk> m_aryKept;
    bool m_bDropsChunks = false;
    long long m_nChunksStart = 0;

    long long m_nTailStart = 0;
    long long m_nTailBytes = 0;
    long long m_nNewTailStart = 0;
    bool m_bTailMayBeAudio = false;

    long long GetNewLength() const { return m_nNewTailStart + m_nTailBytes; }
    bool GetRearranges() const { return m_bDropsChunks || m_bAppendTag || m_bAppendUITS; }
};

namespace
{

constexpr int kMaxTagSlack = 262144;
constexpr long long kID3v1TagBytes = 128;

bool GetIsPrintable(uint32_t id)
{
    const auto* characters = reinterpret_cast<const uint8_t*>(&id);
    return std::all_of(characters, characters + sizeof(id), [](uint8_t c) { return c >= ' ' && c <= '~'; });
}

bool GetIsEssential(const CIFFChunk& chunk)
{
    return chunk.m_nID == kChunkFormat || chunk.m_nID == kChunkData || chunk.m_nID == kChunkUITS ||
           CIFFInfo::ChunkIsID3(reinterpret_cast<const char*>(&chunk.m_nID));
}

// The position of the ID3v1 tag that ends the file, or -1.
long long FindID3v1Tag(IKXReader& stream, long long fileBytes)
{
    const long long position = fileBytes - kID3v1TagBytes;
    char magic[3];
    const bool found = position >= 0 && ReadAt(stream, position, magic, sizeof(magic)) &&
                       std::memcmp(magic, "TAG", sizeof(magic)) == 0;
    return found ? position : -1;
}

} // namespace

bool CIFFInfo::GetHasChanges() const
{
    return m_ID3Tag.m_bModified || m_bChangeRefused || (m_pUITSChunk && m_pUITSChunk->m_bChanged);
}

bool CIFFInfo::SaveMetadataChanges(bool remove)
{
    m_strLastError = KXString();
    if (!GetTagWritingEnabled())
        return true;
    if (!m_bOpen || !m_pReader->GetIsOpen() || (remove && !CompleteWalk()))
        return false;
    const bool strip = remove && m_nID3ChunkIndex >= 0;
    if (!strip && m_bChangeRefused)
    {
        m_strLastError = m_ID3Tag.GetWriteRefusal();
        return false;
    }
    if (!strip && !GetHasChanges())
        return true;

    // Another length means that someone else has changed the file, and that our offsets cannot be trusted.
    SavePlan plan;
    if (m_pReader->GetSize() != m_nTotalBytes || !PlanSave(strip, plan))
        return false;
    if ((GetDataEndsFile() && !FixBadDataChunkSize()) || !FixBadRootChunkSize() || !ReserveRoom(plan))
        return false;
    if (plan.m_bOverwriteTag && !WriteTagChunk(m_aryChunks[m_nID3ChunkIndex].m_nPosition, plan.m_nTagID, plan.m_bufTag))
        return false;
    if (plan.GetRearranges() && !Rearrange(plan))
    {
        m_bOpen = false;
        return false;
    }
    return Walk(/*allChunks=*/true) == kSuccess;
}

// Decides the new layout without changing the file. False when the file cannot take it.
bool CIFFInfo::PlanSave(bool strip, SavePlan& plan)
{
    const bool hasTagChunk = m_nID3ChunkIndex >= 0;
    const bool writeTag = m_ID3Tag.m_bModified && !strip;
    const bool uitsChanged = m_pUITSChunk && m_pUITSChunk->m_bChanged;
    const int uitsIndex = m_pUITSChunk ? m_pUITSChunk->m_nChunkIndex : CUITSChunk::kNotInFile;
    if (writeTag && !m_ID3Tag.SaveToBuffer(plan.m_bufTag, kMaxTagSlack))
    {
        m_strLastError = m_ID3Tag.GetWriteRefusal();
        if (m_strLastError.IsEmpty())
            m_strLastError = L"The ID3v2 tag is too large to be saved.";
        return false;
    }
    const long long tagBytes = plan.m_bufTag.GetSize();

    PlanTail(plan);
    plan.m_nTagID = ChunkID(GetID3ChunkIDName());
    if (writeTag && hasTagChunk && (!uitsChanged || uitsIndex > m_nID3ChunkIndex))
    {
        const CIFFChunk& old = m_aryChunks[m_nID3ChunkIndex];
        plan.m_nTagID = old.m_nID;
        const bool hasPad = old.GetPaddedEnd() <= plan.m_nTailStart;
        plan.m_bOverwriteTag = hasPad && (tagBytes == old.m_nBodyBytes || tagBytes == PadToEven(old.m_nBodyBytes));
    }
    plan.m_bAppendTag = writeTag && !plan.m_bOverwriteTag;
    // The UITS chunk is kept behind an ID3 chunk that is new to the file.
    plan.m_bAppendUITS = uitsChanged || (m_pUITSChunk && writeTag && !hasTagChunk);

    const auto drop = [&](int index) {
        const long long position = m_aryChunks[index].m_nPosition;
        std::erase_if(plan.m_aryKept, [&](const CIFFChunk& chunk) { return chunk.m_nPosition == position; });
        plan.m_bDropsChunks = true;
    };
    // The walk reads the tag of the last ID3 chunk, and would read an earlier one once that is gone.
    for (int index = 0; strip && index < std::ssize(m_aryChunks); ++index)
    {
        if (ChunkIsID3(reinterpret_cast<const char*>(&m_aryChunks[index].m_nID)))
            drop(index);
    }
    if (hasTagChunk && plan.m_bAppendTag)
        drop(m_nID3ChunkIndex);
    if (plan.m_bAppendUITS && uitsIndex != CUITSChunk::kNotInFile)
        drop(uitsIndex);

    plan.m_nNewTailStart = plan.m_nChunksStart;
    for (const CIFFChunk& chunk : plan.m_aryKept)
        plan.m_nNewTailStart += chunk.GetPaddedEnd() - chunk.m_nPosition;
    if (plan.m_bAppendTag)
        plan.m_nNewTailStart += kChunkHeaderBytes + PadToEven(tagBytes);
    if (plan.m_bAppendUITS)
        plan.m_nNewTailStart += kChunkHeaderBytes + PadToEven(m_pUITSChunk->m_nSize);
    if (!plan.GetRearranges())
        plan.m_nNewTailStart = plan.m_nTailStart;
    else if (plan.m_bTailMayBeAudio)
        return false;

    return std::max(plan.GetNewLength(), m_nTotalBytes) <= GetMaxFileBytes() &&
           std::abs(plan.GetNewLength() - m_nTotalBytes) < INT_MAX;
}

// The lenient walk also lists zeros and the inside of an ID3v1 tag as chunks. They belong to the tail: a new chunk
// among them would split the one and hide behind the other.
void CIFFInfo::PlanTail(SavePlan& plan)
{
    const long long id3v1Position = FindID3v1Tag(*m_pReader, m_nTotalBytes);
    const auto startsTail = [&](const CIFFChunk& chunk) {
        return !GetIsPrintable(chunk.m_nID) || chunk.m_nPosition == id3v1Position;
    };
    const auto pastEssentials = std::find_if(m_aryChunks.rbegin(), m_aryChunks.rend(), GetIsEssential).base();
    plan.m_aryKept.assign(m_aryChunks.begin(), std::find_if(pastEssentials, m_aryChunks.end(), startsTail));
    plan.m_nChunksStart = m_aryChunks.front().m_nPosition;

    const CIFFChunk& last = plan.m_aryKept.back();
    const bool lacksPad = last.GetBodyEnd() == m_nTotalBytes || last.GetBodyEnd() == id3v1Position;
    plan.m_nTailStart = lacksPad ? last.GetBodyEnd() : last.GetPaddedEnd();
    plan.m_nTailBytes = m_nTotalBytes - plan.m_nTailStart;

    // A recording that broke off says that it has no audio, and players take all that follows for it.
    plan.m_bTailMayBeAudio = last.m_nID == kChunkData && last.m_nBodyBytes == 0 && plan.m_nTailBytes > 0 &&
                             plan.m_nTailStart != id3v1Position;
}

// A disk that is too full is found out here, while every chunk is still where it was.
bool CIFFInfo::ReserveRoom(const SavePlan& plan)
{
    if (WriteZerosAt(*m_pReader, m_nTotalBytes, plan.GetNewLength() - m_nTotalBytes))
        return true;
    // Only our own zeros go. Left there, they would hide an ID3v1 tag.
    if (m_pReader->GetSize() > m_nTotalBytes && SeekTo(*m_pReader, m_nTotalBytes))
        m_pReader->SetEndOfFile();
    return false;
}

bool CIFFInfo::WriteTagChunk(long long position, uint32_t id, const KXBuffer& tag)
{
    const auto size = static_cast<uint32_t>(tag.GetSize());
    return WriteChunkHeader(position, id, size) && WriteAll(*m_pReader, tag.GetData(), size) &&
           (size % 2 == 0 || PadOneByteAtCurrentPositionIfNeeded(m_pReader, size));
}

bool CIFFInfo::Rearrange(const SavePlan& plan)
{
    const auto moveTail = [&] {
        return MoveRange(*m_pReader, plan.m_nTailStart, plan.m_nNewTailStart, plan.m_nTailBytes);
    };
    const bool tailMovesFirst = plan.m_nNewTailStart > plan.m_nTailStart;
    if (tailMovesFirst && !moveTail())
        return false;

    long long position = plan.m_nChunksStart;
    for (const CIFFChunk& chunk : plan.m_aryKept)
    {
        const long long bytes = std::min(chunk.GetPaddedEnd(), plan.m_nTailStart) - chunk.m_nPosition;
        const long long missingPadBytes = bytes % 2;
        if (!MoveRange(*m_pReader, chunk.m_nPosition, position, bytes) ||
            !WriteZerosAt(*m_pReader, position + bytes, missingPadBytes))
            return false;
        position += PadToEven(bytes);
    }

    if (!SeekTo(*m_pReader, position) ||
        (plan.m_bAppendTag && !WriteTagChunk(position, plan.m_nTagID, plan.m_bufTag)) ||
        (plan.m_bAppendUITS && !m_pUITSChunk->Write(m_pReader)) || (!tailMovesFirst && !moveTail()))
        return false;

    const auto delta = static_cast<int>(plan.GetNewLength() - m_nTotalBytes);
    if (delta < 0 && !(SeekTo(*m_pReader, plan.GetNewLength()) && m_pReader->SetEndOfFile()))
        return false;
    return delta == 0 || ChangeRootChunkLength(m_pReader, delta);
}
