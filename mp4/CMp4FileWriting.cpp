#include "audio/WaveFormat.h"
#include "core/app/KXProcess.h"
#include "core/files/KXFileInfo.h"
#include "core/files/KXFileSystem.h"
#include "core/files/KXUnnamedFile.h"
#include "mp4/CALACTrackBuilder.h"
#include "mp4/CMp4File.h"
#include "mp4/base/OpaqueAtoms.h"
#include "mp4/movie/CFTYPAtom.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Followed by the process id, a blank and the rest of a unique name.
constexpr std::string_view kCopyPrefix = "TempMp4FileForTagging ";
constexpr std::string_view kCopyExtension = ".mp4";

// A name in the temporary folder that no other process chooses at the same time: its id is in it, and so is the
// thread's, and " (N)" behind them where another copy of that thread's has the name.
KXString GetCopyName()
{
    return KXFileSystem::GetTemporaryFilename(
        KXFormatString(L"%s%d", std::string(kCopyPrefix), KXProcess::GetCurrentProcessId()),
        KXString(std::string(kCopyExtension.substr(1))));
}

// Exactly what GetCopyName makes.
pid_t ReadCopyName(std::string_view name)
{
    if (!name.starts_with(kCopyPrefix))
        return 0;
    name.remove_prefix(kCopyPrefix.size());
    const long long maker = KXUnnamedFile::ReadNumber(name, INT_MAX);
    if (maker <= 0 || !name.starts_with(" - "))
        return 0;
    name.remove_prefix(3);
    if (KXUnnamedFile::ReadNumber(name, LLONG_MAX) < 0)
        return 0;
    if (name.starts_with(" ("))
    {
        name.remove_prefix(2);
        if (KXUnnamedFile::ReadNumber(name, INT_MAX) <= 0 || !name.starts_with(')'))
            return 0;
        name.remove_prefix(1);
    }
    return name == kCopyExtension ? static_cast<pid_t>(maker) : 0;
}

// After a write that failed with its reason in errno: the words for want of room or past the file size limit.
[[noreturn]] void ThrowWriteFailure()
{
    const KXString cause = GetWriteFailureCause(errno);
    throw Exception(cause.IsEmpty() ? Exception::kWriteFailed : cause.GetString());
}

// The copy is put in place by its name, which another user who may change the folder could give to a file of theirs
// meanwhile: one who owns the folder, unless that is the superuser, or who may write it where it does not keep each
// entry to its owner. A folder that cannot be looked at fails the copy's own making, which says so.
bool GetMayOthersChange(const KXString& folder)
{
    struct stat status;
    return stat(KXSystemPath(folder), &status) == 0 && S_ISDIR(status.st_mode) &&
           ((status.st_uid != geteuid() && status.st_uid != 0) ||
            ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0));
}

// The atoms that lead from the movie to the positions of a track's samples.
constexpr uint32_t kTrackPath[] = {"moov"_4cc, "trak"_4cc, "mdia"_4cc, "minf"_4cc, "stbl"_4cc};

// Where a table of sample positions may lie that no track reads, which a write would not move with the samples:
// bytes on the way to a track's samples that do not read as atoms, a table of chunk offsets that is not the one of
// its track, and the positions of auxiliary sample information.
bool GetHasUnreadOffsets(const CAtom& atom, const std::set<const CAtom*>& readTables)
{
    if (atom.GetType() == "saio"_4cc && dynamic_cast<const CFREEAtom*>(&atom))
        return true;
    if (dynamic_cast<const CChunkOffsetAtomBase*>(&atom))
        return !readTables.contains(&atom);
    const auto* container = dynamic_cast<const CContainerAtom*>(&atom);
    if (!container)
        return false;
    if (std::ranges::find(kTrackPath, atom.GetType()) != std::end(kTrackPath) &&
        container->GetTrailingBytes().size() >= CAtom::kHeaderBytes)
        return true;
    return std::ranges::any_of(container->GetChildren(),
                               [&](const CAtom* child) { return GetHasUnreadOffsets(*child, readTables); });
}

const CMINFAtom* GetInformation(const CTRAKAtom& track)
{
    return track.OneChild<CMDIAAtom>("mdia"_4cc)->OneChild<CMINFAtom>("minf"_4cc);
}

const CChunkOffsetAtomBase* GetChunkOffsets(const CTRAKAtom& track)
{
    return GetInformation(track)->OneChild<CSTBLAtom>("stbl"_4cc)->FindChunkOffsets();
}

bool GetHasChunkOutsideMediaData(const CTRAKAtom& track)
{
    return !GetInformation(track)->GetIsDataElsewhere() && GetChunkOffsets(track)->GetHasChunkWithoutOwner();
}

} // namespace

bool CMp4File::WriteFile()
{
    m_bModified = false;
    KXString temporary;
    // Held to the end of the write, so that another write of the file waits for this one, and then finds it changed.
    std::optional<KXFileSaveLock> lock;
    const bool prepared = Guarded([&] {
        if (m_Filename.IsEmpty() || !m_Reader.GetIsOpen())
            throw Exception(Exception::kOpenFailed);
        if (const KXFileInfo target(m_Filename); target.GetIsValid() && !S_ISREG(target.GetStatus().st_mode))
            throw Exception(L"Only a regular file can be replaced");
        lock.emplace(m_Filename.GetFilenameForUseWithOperatingSystem(), m_OpenedIdentity,
                     m_bCreated ? KXFileSaveLock::Match::SameFile : KXFileSaveLock::Match::AsRead);
        if (lock->GetIsHeldElsewhere())
            throw Exception(KXFileSaveLock::kHeldElsewhere);
        if (!GetIsAsOpened() || !lock->GetIsAsRead())
            throw Exception(KXFileIdentity::kChangedElsewhere);
        if (const KXString refusal = GetWriteRefusal(m_Filename.GetFilenameForUseWithOperatingSystem());
            !refusal.IsEmpty())
            throw Exception(refusal);
        // Before Arrange, which would move the media data away from the chunks that are not tied to it.
        CheckChunksHaveOwners();
    });
    if (!prepared || !Arrange() || !Guarded([&] {
            CheckFragmentsStay();
            CheckUnreadOffsetsStay();
        }))
        return false;
    // Past the limit, a write would end a process that leaves the signal for it at its default.
    if (!GetIsWithinFileSizeLimit(static_cast<long long>(m_nFileLength)))
    {
        m_strError = GetWriteFailureCause(EFBIG);
        return false;
    }

    const KXString folder = KXFileSystem::GetDirectoryTempKX();
    if (!Guarded([&] {
            if (GetMayOthersChange(folder))
                throw Exception(L"Failed to create temporary file, since another user may change the temporary folder");
        }))
        return false;
    // Where the temporary folder's volume has no files without a name, the copy has one from the start.
    KXUnnamedFile copy(folder, GetCopyName, ReadCopyName);
    if (!Guarded([&] {
            if (!copy.GetIsOpen())
                throw Exception(L"Failed to create temporary file");
        }) ||
        !WriteCopy(KXFilename::FromLiteral(copy.GetPath())) || !Guarded([&] {
            // Here, where a failure still has words of its own; the replace syncs what it changes after.
            if (fsync(copy.GetDescriptor()) != 0)
                ThrowWriteFailure();
            temporary = copy.GiveName();
            if (temporary.IsEmpty())
                throw Exception(L"Failed to create temporary file");
        }))
        return false;
    return Guarded([&] {
        // The copy was made from the file as it was read, and would take the place of another program's work.
        if (!GetIsAsOpened())
            throw Exception(KXFileIdentity::kChangedElsewhere);
        m_Reader.Close(/*closeStream=*/true);
        if (!KXFileSystem::SafeReplaceFile(m_Filename.GetFilenameForUseWithOperatingSystem(), temporary,
                                           /*minimumSize=*/1, /*deleteNewOnFailure=*/true, /*keepTimeInfo=*/false,
                                           &*lock))
        {
            if (errno == ESTALE)
                throw Exception(KXFileIdentity::kChangedElsewhere);
            // On another volume, the copy is copied beside the file first.
            if (const KXString cause = GetWriteFailureCause(errno); !cause.IsEmpty())
                throw Exception(cause.GetString());
            // The user may write the file, but a folder that nobody may change, or that the user may not write or
            // that only lets a file's owner replace it, lets no copy take its place.
            if (errno == EPERM || errno == EACCES)
                throw Exception(L"Failed to replace file, since its folder does not let this user replace it");
            throw Exception(KXFormatString(L"Failed to replace file: %s", strerror(errno)));
        }
    });
}

// A file that this object made grows by its own writes, so only where the name leads counts.
bool CMp4File::GetIsAsOpened() const
{
    const KXFileIdentity now(m_Filename.GetFilenameForUseWithOperatingSystem());
    return m_bCreated ? now.GetIsSameFile(m_OpenedIdentity) : now == m_OpenedIdentity;
}

void CMp4File::s_RemoveCopiesOfEndedProcesses()
{
    KXUnnamedFile::RemoveLeftCopies(KXFileSystem::GetDirectoryTempKX(), ReadCopyName);
}

// Only the media data in the tree is copied, and only the chunk offsets in the movie follow it.
void CMp4File::CheckChunksHaveOwners() const
{
    if (!m_pMovie)
        throw Exception(L"The file has not been verified");
    for (const CAtom* child : m_pMovie->GetChildren())
    {
        if (const auto* track = dynamic_cast<const CTRAKAtom*>(child); track && GetHasChunkOutsideMediaData(*track))
            throw Exception(L"A chunk lies outside every MDAT Atom");
    }
}

// Fragments are opaque, offsets and all, so nothing may shift or go missing in front of one or behind it.
void CMp4File::CheckFragmentsStay() const
{
    const bool sameLength = m_nFileLength == m_Reader.GetLength();
    uint64_t position = 0;
    for (const CAtom* atom : m_aryAtoms)
    {
        if (atom->GetType() == "moof"_4cc && (atom->GetPosition() != position || !sameLength))
            throw Exception(L"Movie fragments cannot be moved");
        position += atom->GetSize();
    }
}

// The movie's own place is left out: where it is written matters to nothing that it does not hold itself.
std::vector<uint64_t> CMp4File::GetLayout(bool asRead) const
{
    std::vector<uint64_t> layout;
    uint64_t position = 0;
    for (const CAtom* atom : m_aryAtoms)
    {
        if (atom != m_pMovie)
            layout.push_back(asRead ? atom->GetPosition() : position);
        if (const auto* mediaData = dynamic_cast<const CMDATAtom*>(atom))
            layout.push_back(asRead ? mediaData->GetSourceStart() : mediaData->GetStart());
        position += atom->GetSize();
    }
    return layout;
}

// Samples that only such bytes point at must stay where they are, and so must everything beside the movie.
void CMp4File::CheckUnreadOffsetsStay() const
{
    std::set<const CAtom*> readTables;
    for (const CAtom* child : m_pMovie->GetChildren())
    {
        if (const auto* track = dynamic_cast<const CTRAKAtom*>(child))
            readTables.insert(GetChunkOffsets(*track));
    }
    if (GetHasUnreadOffsets(*m_pMovie, readTables) && GetLayout(/*asRead=*/false) != GetLayout(/*asRead=*/true))
        throw Exception(L"Part of the movie could not be read and may point at media data, which this change would "
                        L"move");
}

bool CMp4File::WriteCopy(const KXFilename& name)
{
    return Guarded([&] {
        CGeneralReader out;
        if (!out.Open(name.GetFilenameWithProperties(), /*forWriting=*/true))
            throw Exception(L"Failed to create temporary file");
        if (!Put(out))
        {
            if (m_strError == Exception::kWriteFailed)
                ThrowWriteFailure();
            throw Exception(m_strError);
        }
        if (!out.Close(/*closeStream=*/true))
            ThrowWriteFailure();

        // A copy that does not read back is not kept: nothing names it to the user, and no later write uses it. Its
        // own reason is the one that the caller is given, since the write has none of its own.
        CMp4File copy(/*verifyLevel=*/0, /*allowMissingMdat=*/true);
        if (!copy.Open(name, /*forWriting=*/false) || !copy.Read() || !copy.Verify())
            throw Exception(copy.m_strError);
        // A file that was cut short is written back as short, and reads back so.
        if (!copy.m_strError.IsEmpty() && !(m_bCutShort && copy.m_bCutShort))
            throw Exception(copy.m_strError);
    });
}

bool CMp4File::ConvertToRelative()
{
    return Guarded([&] {
        for (CAtom* atom : m_aryAtoms)
            atom->ConvertToRelative();
    });
}

bool CMp4File::ComputeSize()
{
    return Guarded([&] {
        m_nFileLength = 0;
        for (CAtom* atom : m_aryAtoms)
            m_nFileLength += atom->UpdateSize();
    });
}

bool CMp4File::ConvertToAbsolute()
{
    return Guarded([&] {
        uint64_t position = 0;
        for (CAtom* atom : m_aryAtoms)
        {
            if (auto* mediaData = dynamic_cast<CMDATAtom*>(atom))
                mediaData->SetStart(position + atom->GetHeaderSize());
            position += atom->GetSize();
        }
        for (CAtom* atom : m_aryAtoms)
            atom->ConvertToAbsolute();
    });
}

// A table that needs 64-bit offsets grows, which moves the data again. Tables never narrow, so this ends.
bool CMp4File::Arrange()
{
    if (!ComputeSize())
        return false;
    for (uint64_t planned = 0; planned != m_nFileLength;)
    {
        planned = m_nFileLength;
        if (!ConvertToRelative() || !ConvertToAbsolute() || !ComputeSize())
            return false;
    }
    return true;
}

bool CMp4File::Put(CGeneralReader& out)
{
    m_strError.Empty();
    return Guarded([&] {
        for (const CAtom* atom : m_aryAtoms)
            atom->Put(out);
    });
}

bool CMp4File::CreateALACContainer(const KXFilename& destination, const tWAVEFORMATEX* format)
{
    if (!format || format->nSamplesPerSec == 0)
    {
        m_strError = L"Unsupported format";
        return false;
    }
    if (!Open(destination, /*forWriting=*/true))
        return false;
    return Guarded([&] {
        m_pFileType = m_aryAtoms.Add(std::make_unique<CFTYPAtom>(nullptr));
        m_pFileType->SetMajorBrand("M4A "_4cc);
        m_pMovie = m_aryAtoms.Add(std::make_unique<CMOOVAtom>(nullptr));
        m_aryMediaData.Add(m_aryAtoms.Add(std::make_unique<CMDATAtom>(m_Reader, nullptr)));
        m_pBuilder = std::make_unique<CALACTrackBuilder>(*m_pMovie, *m_aryMediaData.GetLast(), *format);
    });
}

bool CMp4File::AddSample(const uint8_t* data, uint32_t bytes, uint32_t frames)
{
    if (!m_pBuilder || !data || bytes == 0)
        return m_pBuilder != nullptr;
    int error = 0;
    const bool added = Guarded([&] {
        try
        {
            m_Reader.PutString({data, bytes});
        }
        catch (...)
        {
            error = errno;
            throw;
        }
        m_pBuilder->AddSample(bytes, frames);
    });
    if (!added)
    {
        m_pBuilder.reset();
        errno = error;
    }
    return added;
}

bool CMp4File::WriteEncodedFile(ALACSpecificConfig& config, uint64_t totalEncodedBytes)
{
    const std::unique_ptr<CALACTrackBuilder> builder = std::move(m_pBuilder);
    if (!builder && m_strError.IsEmpty())
        m_strError = Exception::kOpenFailed;
    return builder && Guarded([&] { builder->Finish(config, totalEncodedBytes); }) && WriteFile();
}
