#include "tags/CIFFInfo.h"

#include "core/files/KXFileGuard.h"
#include "core/files/KXFileSystem.h"
#include "core/files/KXFilename.h"
#include "core/files/KXUnnamedFile.h"
#include "core/services/IKXReader.h"
#include "core/services/Services.h"
#include "tags/StreamAccess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// A save leaves the file as: the chunks that stay, in their order, with the new ID3 chunk and then the new UITS chunk
// in front of the one at m_nInsertAt (behind the last when there is none); the tail, which is whatever followed the
// last chunk.
struct CIFFInfo::SavePlan
{
    KXBuffer m_bufTag;
    uint32_t m_nTagID = 0;
    bool m_bOverwriteTag = false;
    bool m_bPadTag = true; // Whether an odd tag that is overwritten has room for its pad byte.
    bool m_bAppendTag = false;
    bool m_bAppendUITS = false;

    std::vector<CIFFChunk> m_aryKept;
    size_t m_nInsertAt = 0;
    bool m_bDropsChunks = false;
    long long m_nChunksStart = 0;

    long long m_nTailStart = 0;
    long long m_nTailBytes = 0;
    long long m_nNewTailStart = 0;
    bool m_bTailMayBeAudio = false;

    long long m_nNewChunkBytes = 0;

    long long GetNewLength() const { return m_nNewTailStart + m_nTailBytes; }
    bool GetRearranges() const { return m_bDropsChunks || m_bAppendTag || m_bAppendUITS; }
};

// What a save overwrites before it starts to move chunks, so that a failure up to then leaves the file as it was.
struct CIFFInfo::SaveUndo
{
    struct Region
    {
        long long m_nPosition;
        std::vector<uint8_t> m_aryBytes;
    };

    long long m_nLength = 0;
    std::vector<Region> m_aryRegions;
    CIFFChunk m_LastChunk;
    long long m_nTotalBytes = 0;
    long long m_nTrailerBytes = 0;
    bool m_bTruncated = false;
};

namespace
{

constexpr int kMaxTagSlack = 262144;
constexpr long long kID3v1TagBytes = 128;
// The root's header and an RF64 file's ds64 record: all the sizes that a repair may write.
constexpr long long kRootSizeBytes = 48;

struct Move
{
    long long m_nFrom;
    long long m_nTo;
    long long m_nBytes;
    bool m_bAudio = false;
};

// The ranges keep their order and do not overlap where they end up. Those that move towards the start go first, from
// the first on; then those that move towards the end, from the last on. So no range is overwritten before it moves.
bool MoveAll(IKXReader& stream, const std::vector<Move>& moves)
{
    for (const Move& move : moves)
    {
        if (move.m_nTo < move.m_nFrom && !MoveRange(stream, move.m_nFrom, move.m_nTo, move.m_nBytes))
            return false;
    }
    for (auto move = moves.rbegin(); move != moves.rend(); ++move)
    {
        if (move->m_nTo > move->m_nFrom && !MoveRange(stream, move->m_nFrom, move->m_nTo, move->m_nBytes))
            return false;
    }
    return true;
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

// Names the cause of a write that failed with `error`.
KXString DescribeWriteFailure(int error)
{
    if (const KXString cause = GetWriteFailureCause(error); !cause.IsEmpty())
        return cause;
    switch (error)
    {
    case EACCES:
    case EPERM:
    case EROFS:
        return L"The file's folder takes no new file, and a save that moves the audio writes the file anew beside the "
               L"old one.";
    default:
        return KXFormatString(L"The changed file cannot be written: %s.", strerror(error));
    }
}

} // namespace

// Where everything goes: the moves in file order, the pad bytes that the moved chunks get, and the place of the new
// chunks.
struct CIFFInfo::Layout
{
    std::vector<Move> m_aryMoves;
    std::vector<long long> m_aryPads;
    long long m_nNewChunksAt = 0;

    bool GetMovesAudio() const
    {
        return std::ranges::any_of(m_aryMoves,
                                   [](const Move& move) { return move.m_bAudio && move.m_nFrom != move.m_nTo; });
    }
};

bool CIFFInfo::GetHasChanges() const
{
    return m_ID3Tag.m_bModified || !m_strRefusedChange.IsEmpty() || (m_pUITSChunk && m_pUITSChunk->m_bChanged);
}

bool CIFFInfo::SaveMetadataChanges(bool remove)
{
    m_strLastError = KXString();
    if (!GetTagWritingEnabled())
        return true;
    if (!m_bOpen || !m_pReader->GetIsOpen())
    {
        m_strLastError = L"No file is open.";
        return false;
    }
    if (remove && !CompleteWalk())
        return false;
    const bool strip = remove && m_nID3ChunkIndex >= 0;
    if (!strip && !m_strRefusedChange.IsEmpty())
    {
        m_strLastError = m_strRefusedChange;
        return false;
    }
    if (!strip && !GetHasChanges())
        return true;
    // Held to the end of the save, so that another save of the file waits for this one, and then finds it changed.
    std::optional<KXFileSaveLock> lock;
    if (m_pOwnedReader)
        lock.emplace(GetSystemPath(), m_ReadIdentity);
    if (lock && lock->GetIsHeldElsewhere())
    {
        m_strLastError = KXFileSaveLock::kHeldElsewhere;
        return false;
    }
    if (!GetIsAsRead() || (lock && !lock->GetIsAsRead()))
    {
        m_strLastError = KXFileIdentity::kChangedElsewhere;
        return false;
    }
    if (const KXString refusal = m_pOwnedReader ? GetWriteRefusal(GetSystemPath()) : KXString(); !refusal.IsEmpty())
    {
        m_strLastError = refusal;
        return false;
    }
    if (m_pOwnedReader && (m_bReadOnly || !m_bWritableAtOpen))
    {
        m_strLastError = L"The file was opened without write access, so it is left as it is.";
        return false;
    }
    SavePlan plan;
    if (!PlanSave(strip, plan))
        return false;
    const Layout layout = GetLayout(plan);
    // Past the limit, a write would end a process that leaves the signal for it at its default.
    if (!GetIsWithinFileSizeLimit(plan.GetNewLength()))
    {
        m_strLastError = DescribeWriteFailure(EFBIG);
        return false;
    }
    // A kill or a failure in the middle of moving the audio would cost it, so a save that moves it writes the file
    // anew beside it and puts that in its place. The sizes are repaired in the new file alone: until the replace, the
    // old one stays as it was, byte for byte.
    if (plan.GetRearranges() && layout.GetMovesAudio())
    {
        if (const KXString target = GetFileToWriteAnew(); !target.IsEmpty())
            return WriteAnew(plan, layout, target, *lock);
    }

    SaveUndo undo;
    KeepForUndo(undo, 0, kRootSizeBytes);
    if (GetDataEndsFile())
        KeepForUndo(undo, m_aryChunks.back().m_nPosition, kChunkHeaderBytes);
    if (plan.m_bOverwriteTag)
    {
        const CIFFChunk& tag = m_aryChunks[m_nID3ChunkIndex];
        KeepForUndo(undo, tag.m_nPosition, kChunkHeaderBytes + PadToEven(plan.m_bufTag.GetSize()));
    }
    const auto fail = [&](const KXString& reason) {
        Undo(undo);
        NoteOwnWrites();
        m_strLastError = reason;
        return false;
    };
    if ((GetDataEndsFile() && !FixBadDataChunkSize()) || !FixBadRootChunkSize())
        return fail(L"The sizes in the file's header cannot be written.");
    if (!ReserveRoom(plan))
        return fail(DescribeWriteFailure(errno));
    if (plan.m_bOverwriteTag && !WriteTagChunk(*m_pReader, m_aryChunks[m_nID3ChunkIndex].m_nPosition, plan.m_nTagID,
                                               plan.m_bufTag, plan.m_bPadTag))
        return fail(L"The tag cannot be written into the file.");
    if (plan.GetRearranges() && !Rearrange(plan, layout))
    {
        m_bOpen = false;
        m_strLastError = L"A write failed while chunks were being moved, so the file may be damaged.";
        return false;
    }
    if (lock)
        lock->MarkChanged();
    NoteOwnWrites();
    return ReadBack(m_ReadIdentity);
}

void CIFFInfo::NoteOwnWrites()
{
    const KXFileIdentity written(m_pOwnedReader ? GetSystemPath() : KXString());
    m_ReadIdentity = written.GetIsSameFile(m_ReadIdentity) ? written : KXFileIdentity();
}

bool CIFFInfo::ReadBack(const KXFileIdentity& before)
{
    const bool read = Walk(/*allChunks=*/true) == kSuccess;
    if (m_pOwnedReader)
        NoteRead(before);
    if (!read)
        m_strLastError = L"The saved file cannot be read back.";
    return read;
}

// Only a file that was opened by its name can be put in place, and only a regular one can be replaced: the file that
// the name leads to through any links, or empty.
KXString CIFFInfo::GetFileToWriteAnew() const
{
    if (!m_pOwnedReader)
        return {};
    struct stat status;
    const KXString target = KXFileSystem::FollowLinks(KXFilename(m_strFilename).GetFilenameForUseWithOperatingSystem());
    return !target.IsEmpty() && stat(KXSystemPath(target), &status) == 0 && S_ISREG(status.st_mode) ? target
                                                                                                    : KXString();
}

bool CIFFInfo::WriteAnew(const SavePlan& plan, const Layout& layout, const KXString& target, const KXFileSaveLock& lock)
{
    // In the target's own folder, so that the replace is one rename on one volume. The copy has no name until it is
    // whole, where the volume has such files, so that a kill before then leaves nothing behind; elsewhere it has a
    // short one, so that the longest name that the folder takes can be saved too.
    KXUnnamedFile copy(target.Left(target.ReverseFind(L'/') + 1));
    const std::unique_ptr<IKXReader> stream(copy.GetIsOpen() ? CreateGenericReader(copy.GetPath()) : nullptr);
    int error = errno;
    bool written = stream && stream->Open() && WriteLayout(*stream, plan, layout);
    if (!written)
        error = errno;
    if (stream && stream->GetIsOpen() && !stream->Close() && written)
    {
        written = false;
        error = errno;
    }
    KXString name;
    if (written && (fsync(copy.GetDescriptor()) != 0 || (name = copy.GiveName()).IsEmpty()))
    {
        written = false;
        error = errno;
    }
    if (!written)
    {
        m_strLastError = DescribeWriteFailure(error);
        return false;
    }

    // The copy was made from the file as it was read. Should the name lead elsewhere by now, or to the file changed,
    // the copy would take the place of another program's work.
    if (!GetIsAsRead())
    {
        m_strLastError = KXFileIdentity::kChangedElsewhere;
        return false;
    }
    m_pOwnedReader->Close();
    const bool replaced = KXFileSystem::SafeReplaceFile(target, name, /*minimumSize=*/0, /*deleteNewOnFailure=*/true,
                                                        /*keepTimeInfo=*/false, &lock);
    error = errno;
    // A change found at the last look leaves the object describing the file that it read, which the lock still holds
    // and the name no longer leads to as it was.
    const bool changed = !replaced && error == ESTALE;
    const KXFileIdentity before(KXFilename(m_strFilename).GetFilenameForUseWithOperatingSystem());
    m_pOwnedReader.reset(
        CreateGenericReader(changed ? KXFormatString(L"/proc/self/fd/%d", lock.GetDescriptor()) : m_strFilename));
    m_pReader = m_pOwnedReader.get();
    const bool reopened = m_pReader && m_pReader->Open();
    if (changed)
    {
        m_bOpen = reopened;
        m_strLastError = KXFileIdentity::kChangedElsewhere;
        return false;
    }
    if (!reopened)
    {
        m_bOpen = false;
        m_strLastError = replaced ? L"The saved file cannot be opened again."
                                  : L"The changed file cannot take the place of the old one, which cannot be opened "
                                    L"again.";
        return false;
    }
    if (!replaced)
    {
        // Where the folder is one in which only a file's owner may replace it, the user may write the file, not
        // replace it.
        m_strLastError = error == EPERM || error == EACCES
                             ? L"The changed file cannot take the place of the old one, since its folder does not let "
                               L"this user replace it, so it is left as it was."
                             : KXFormatString(L"The changed file cannot take the place of the old one: %s, so it is "
                                              L"left as it was.",
                                              strerror(error));
        return false;
    }
    return ReadBack(before);
}

// The new file whole, from the old one as it stands: its header, every chunk that stays, the new chunks and the tail;
// then the size repairs that a save in place makes in the old one.
bool CIFFInfo::WriteLayout(IKXReader& stream, const SavePlan& plan, const Layout& layout)
{
    if (!CopyRange(*m_pReader, 0, stream, 0, plan.m_nChunksStart))
        return false;
    for (const Move& move : layout.m_aryMoves)
    {
        if (!CopyRange(*m_pReader, move.m_nFrom, stream, move.m_nTo, move.m_nBytes))
            return false;
    }
    if (!std::ranges::all_of(layout.m_aryPads, [&](long long pad) { return WriteZerosAt(stream, pad, 1); }) ||
        !WriteNewChunks(stream, plan, layout))
        return false;
    if (plan.m_bOverwriteTag)
    {
        const long long old = m_aryChunks[m_nID3ChunkIndex].m_nPosition;
        const auto moved = std::ranges::find(layout.m_aryMoves, old, &Move::m_nFrom);
        if (!WriteTagChunk(stream, moved->m_nTo, plan.m_nTagID, plan.m_bufTag, plan.m_bPadTag))
            return false;
    }
    if (GetDataEndsFile())
    {
        // The layout has given it its pad byte.
        CIFFChunk data = m_aryChunks.back();
        const auto moved = std::ranges::find(layout.m_aryMoves, data.m_nPosition, &Move::m_nFrom);
        if (moved == layout.m_aryMoves.end() || !RepairDataSize(stream, moved->m_nTo, data))
            return false;
    }
    return RepairRootSize(stream);
}

bool CIFFInfo::WriteNewChunks(IKXReader& stream, const SavePlan& plan, const Layout& layout)
{
    return SeekTo(stream, layout.m_nNewChunksAt) &&
           (!plan.m_bAppendTag ||
            WriteTagChunk(stream, layout.m_nNewChunksAt, plan.m_nTagID, plan.m_bufTag, /*pad=*/true)) &&
           (!plan.m_bAppendUITS || m_pUITSChunk->Write(&stream));
}

void CIFFInfo::KeepForUndo(SaveUndo& undo, long long position, long long bytes)
{
    if (undo.m_aryRegions.empty())
    {
        undo.m_nLength = m_nTotalBytes;
        undo.m_LastChunk = m_aryChunks.back();
        undo.m_nTotalBytes = m_nTotalBytes;
        undo.m_nTrailerBytes = m_nTrailerBytes;
        undo.m_bTruncated = m_bTruncated;
    }
    const CStreamPositionKeeper keeper(*m_pReader);
    SaveUndo::Region& region = undo.m_aryRegions.emplace_back();
    region.m_nPosition = position;
    region.m_aryBytes.resize(std::clamp(std::min(bytes, m_nTotalBytes - position), 0LL, bytes));
    if (!ReadAt(*m_pReader, position, region.m_aryBytes.data(), std::ssize(region.m_aryBytes)))
        region.m_aryBytes.clear();
}

// Puts back what the save has written so far. A stream that fails again is left as it then is.
void CIFFInfo::Undo(const SaveUndo& undo)
{
    for (auto region = undo.m_aryRegions.rbegin(); region != undo.m_aryRegions.rend(); ++region)
        WriteAt(*m_pReader, region->m_nPosition, region->m_aryBytes.data(), std::ssize(region->m_aryBytes));
    if (m_pReader->GetSize() > undo.m_nLength && SeekTo(*m_pReader, undo.m_nLength))
        m_pReader->SetEndOfFile();
    m_aryChunks.back() = undo.m_LastChunk;
    m_nTotalBytes = undo.m_nTotalBytes;
    m_nTrailerBytes = undo.m_nTrailerBytes;
    m_bTruncated = undo.m_bTruncated;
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
        m_strLastError = GetTagRefusal();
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
        // The room before the next chunk. A tag whose pad byte the end of the file or an ID3v1 tag took is moved,
        // so that it gets one.
        const bool reachesTail = old.GetPaddedEnd() > plan.m_nTailStart;
        const long long room = reachesTail ? 0 : old.GetEnd() - old.GetBodyPosition();
        // Players take a tag behind a data chunk that holds nothing for audio, so such a tag moves in front of it.
        const bool behindEmptyData = std::any_of(m_aryChunks.begin(), m_aryChunks.begin() + m_nID3ChunkIndex,
                                                 std::mem_fn(&CIFFChunk::GetIsEmptyData));
        plan.m_bOverwriteTag = !behindEmptyData && tagBytes <= room &&
                               (tagBytes == old.m_nBodyBytes || tagBytes == PadToEven(old.m_nBodyBytes));
        plan.m_bPadTag = tagBytes < room;
    }
    plan.m_bAppendTag = writeTag && !plan.m_bOverwriteTag;
    // The UITS chunk is kept behind an ID3 chunk that is new to the file. Two of them stay where they are, as two ID3
    // chunks do: programs read different ones of them.
    plan.m_bAppendUITS = uitsChanged || (m_pUITSChunk && m_nUITSChunks <= 1 && writeTag && !hasTagChunk);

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
    // A chunk that the end of the file cuts hides whatever follows it, so what is added goes in front of it. A chunk
    // that is dropped in front of it stays out of the tail.
    if (const CIFFChunk last = plan.m_aryKept.back();
        (plan.m_bAppendTag || plan.m_bAppendUITS) && last.GetIsCut(m_nTotalBytes))
    {
        plan.m_aryKept.pop_back();
        SetTail(plan, last.m_nPosition, -1);
    }

    // Players take all that follows a data chunk that holds nothing for its audio, so nothing new goes behind it.
    plan.m_nInsertAt = std::ranges::find_if(plan.m_aryKept, &CIFFChunk::GetIsEmptyData) - plan.m_aryKept.begin();

    if (plan.m_bAppendTag)
        plan.m_nNewChunkBytes += kChunkHeaderBytes + PadToEven(tagBytes);
    if (plan.m_bAppendUITS)
        plan.m_nNewChunkBytes += kChunkHeaderBytes + PadToEven(m_pUITSChunk->m_nSize);
    plan.m_nNewTailStart = plan.m_nChunksStart + plan.m_nNewChunkBytes;
    for (const CIFFChunk& chunk : plan.m_aryKept)
        plan.m_nNewTailStart += GetMovedBytes(chunk, plan.m_nTailStart);
    if (!plan.GetRearranges())
        plan.m_nNewTailStart = plan.m_nTailStart;
    else if (plan.m_bTailMayBeAudio)
    {
        m_strLastError = L"The file's data chunk says that it holds no audio, yet bytes that may be its audio follow "
                         L"it, so no chunk is added or moved.";
        return false;
    }

    if (std::max(plan.GetNewLength(), m_nTotalBytes) > GetMaxFileBytes() ||
        std::abs(plan.GetNewLength() - m_nTotalBytes) >= INT_MAX)
    {
        m_strLastError = L"The changed file would be too large for its format.";
        return false;
    }
    return true;
}

// The lenient walk also lists zeros and the inside of an ID3v1 tag as chunks. They belong to the tail: a new chunk
// among them would split the one and hide behind the other.
void CIFFInfo::PlanTail(SavePlan& plan)
{
    const long long id3v1Position = FindID3v1Tag(*m_pReader, m_nTotalBytes);
    const auto startsTail = [&](const CIFFChunk& chunk) {
        return !GetIsPrintableID(chunk.m_nID) || chunk.m_nPosition == id3v1Position;
    };
    const auto pastEssentials = std::find_if(m_aryChunks.rbegin(), m_aryChunks.rend(), GetIsEssential).base();
    plan.m_aryKept.assign(m_aryChunks.begin(), std::find_if(pastEssentials, m_aryChunks.end(), startsTail));
    plan.m_nChunksStart = m_aryChunks.front().m_nPosition;

    const CIFFChunk& last = plan.m_aryKept.back();
    SetTail(plan, last.GetBodyEnd() == id3v1Position ? last.GetBodyEnd() : last.GetEnd(), id3v1Position);
}

void CIFFInfo::SetTail(SavePlan& plan, long long start, long long id3v1Position) const
{
    plan.m_nTailStart = start;
    plan.m_nTailBytes = m_nTotalBytes - start;
    // A recording that broke off says that it has no audio, and players take all that follows for it.
    const CIFFChunk& last = plan.m_aryKept.back();
    plan.m_bTailMayBeAudio = last.GetIsEmptyData() && plan.m_nTailBytes > 0 && start != id3v1Position;
}

// A disk that is too full is found out here, while every chunk is still where it was. Leaves the cause in errno.
bool CIFFInfo::ReserveRoom(const SavePlan& plan)
{
    return WriteZerosAt(*m_pReader, m_nTotalBytes, plan.GetNewLength() - m_nTotalBytes);
}

bool CIFFInfo::WriteTagChunk(IKXReader& stream, long long position, uint32_t id, const KXBuffer& tag, bool pad)
{
    const auto size = static_cast<uint32_t>(tag.GetSize());
    return WriteChunkHeader(stream, position, id, size) && WriteAll(stream, tag.GetData(), size) &&
           (!pad || size % 2 == 0 || PadOneByteAtCurrentPositionIfNeeded(&stream, size));
}

// With the pad byte that its writer may have left out, except where the end of the file cuts the chunk: a pad there
// would be read as part of its body.
long long CIFFInfo::GetMovedBytes(const CIFFChunk& chunk, long long tailStart) const
{
    const long long bytes = std::min(chunk.GetEnd(), tailStart) - chunk.m_nPosition;
    return chunk.GetIsCut(m_nTotalBytes) ? bytes : PadToEven(bytes);
}

CIFFInfo::Layout CIFFInfo::GetLayout(const SavePlan& plan) const
{
    Layout layout;
    long long position = plan.m_nChunksStart;
    for (size_t index = 0; index <= plan.m_aryKept.size(); ++index)
    {
        if (index == plan.m_nInsertAt)
        {
            layout.m_nNewChunksAt = position;
            position += plan.m_nNewChunkBytes;
        }
        if (index == plan.m_aryKept.size())
            break;
        const CIFFChunk& chunk = plan.m_aryKept[index];
        const long long bytes = std::min(chunk.GetEnd(), plan.m_nTailStart) - chunk.m_nPosition;
        layout.m_aryMoves.push_back(
            {chunk.m_nPosition, position, bytes, chunk.m_nID == kChunkData && chunk.m_nBodyBytes > 0});
        const long long moved = GetMovedBytes(chunk, plan.m_nTailStart);
        if (moved > bytes)
            layout.m_aryPads.push_back(position + bytes);
        // A pad byte that is not zero is one only while a chunk follows it, and the save may bring other bytes there.
        // The tag that is overwritten in place writes its own.
        const bool overwritten = plan.m_bOverwriteTag && chunk.m_nPosition == m_aryChunks[m_nID3ChunkIndex].m_nPosition;
        if (chunk.m_nBodyBytes % 2 != 0 && bytes == kChunkHeaderBytes + chunk.m_nBodyBytes + 1 && !overwritten)
            layout.m_aryPads.push_back(position + bytes - 1);
        position += moved;
    }
    layout.m_aryMoves.push_back({plan.m_nTailStart, plan.m_nNewTailStart, plan.m_nTailBytes});
    return layout;
}

// Every chunk that stays is moved to its new place whole and given the pad byte that its writer may have left out.
bool CIFFInfo::Rearrange(const SavePlan& plan, const Layout& layout)
{
    if (!MoveAll(*m_pReader, layout.m_aryMoves) ||
        !std::ranges::all_of(layout.m_aryPads, [&](long long pad) { return WriteZerosAt(*m_pReader, pad, 1); }) ||
        !WriteNewChunks(*m_pReader, plan, layout))
        return false;

    const auto delta = static_cast<int>(plan.GetNewLength() - m_nTotalBytes);
    if (delta < 0 && !(SeekTo(*m_pReader, plan.GetNewLength()) && m_pReader->SetEndOfFile()))
        return false;
    return delta == 0 || ChangeRootChunkLength(m_pReader, delta);
}
