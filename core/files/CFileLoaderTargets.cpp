#include "core/app/CLogHelper.h"
#include "core/files/CFileLoader.h"
#include "core/files/KXFileInfo.h"
#include "core/files/KXFileSystem.h"
#include "core/services/Services.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{

bool GetMayMakeFilesIn(const KXString& folder)
{
    return faccessat(AT_FDCWD, KXFilename::FromLiteral(folder).GetSystemPath(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A copy of the file in the temporary folder, or empty when none could be made.
KXString MakeCopyAside(const KXString& path)
{
    const KXString copy = KXFileSystem::GetTemporaryFilename(L"Refreshed file", L"tmp");
    if (CopyFile(path, copy, /*failIfExists=*/true))
        return copy;
    if (KXFileSystem::FileExistsLowLevel(copy))
        KXFileSystem::DeleteFile(copy);
    return {};
}

} // namespace

bool CFileLoader::LoadFile(const KXFilename& source, KXFilename& target, FILE_LOADER_FILE_EXISTS_MODES mode)
{
    KXString path = target.GetFilenameForUseWithOperatingSystem();
    if (mode == FILE_LOADER_FILE_EXISTS_RENAME)
        KXFileSystem::MakeUniqueFilename(path);

    Load load{.source = source,
              .target = mode == FILE_LOADER_FILE_EXISTS_RENAME ? KXFilename::FromLiteral(path) : target};
    // A file that the load would write anew stays whole until the new one is, which is written beside it.
    const bool resumes = mode == FILE_LOADER_FILE_EXISTS_RESUME || mode == FILE_LOADER_FILE_EXISTS_RESUME_KEEP;
    // In a folder that takes no new file the target is written in its place, and a copy elsewhere stands in for it.
    KXString copy;
    if (!resumes && S_ISREG(KXFileInfo(load.target).GetStatus().st_mode))
    {
        const int slash = path.ReverseFind(L'/');
        const KXString folder = slash < 0 ? KXString(L"./") : path.Left(slash + 1);
        if (GetMayMakeFilesIn(folder))
            load.aside = KXFilename::FromLiteral(KXFileSystem::GetTemporaryFilename(
                path.Mid(slash + 1) + L" download", L"tmp", /*addThreadId=*/true, /*makeUnique=*/true, folder));
        else
            copy = MakeCopyAside(path);
    }

    bool loaded = Run([&] { return LoadTarget(load, mode); });
    const KXString written = GetOutputName(load).GetFilenameForUseWithOperatingSystem();
    if (loaded && load.created && !load.aside.IsEmpty())
        loaded = KXFileSystem::SafeReplaceFile(path, written, 0, /*deleteNewOnFailure=*/false, /*keepTimeInfo=*/false);

    const bool restored = !loaded && load.created && !copy.IsEmpty() && CopyFile(copy, path, /*failIfExists=*/false);
    // A device that was opened for writing is not the load's to delete.
    if (!loaded && load.created && !restored && mode != FILE_LOADER_FILE_EXISTS_RESUME_KEEP &&
        S_ISREG(KXFileInfo(GetOutputName(load)).GetStatus().st_mode))
        KXFileSystem::DeleteFile(written);
    if (!copy.IsEmpty() && (loaded || restored || !load.created))
        KXFileSystem::DeleteFile(copy);
    else if (!copy.IsEmpty())
        CLogHelper(LOG_CATEGORY_CORE, "CFileLoader::LoadFile").Log("The old content of %s is kept in %s", path, copy);
    target = loaded ? load.target : KXFilename();
    return loaded;
}

const KXFilename& CFileLoader::GetOutputName(const Load& load)
{
    return load.aside.IsEmpty() ? load.target : load.aside;
}

bool CFileLoader::LoadTarget(Load& load, FILE_LOADER_FILE_EXISTS_MODES mode)
{
    // Writing such a target anew would empty the source.
    const KXFileInfo existing(load.target);
    if (existing.GetIsSameFile(KXFileInfo(load.source)))
        return true;

    load.output.reset(CreateGenericReader(GetOutputName(load).GetFilenameWithProperties()));
    if (!load.output || load.target.GetIsRemote())
        return false;

    const bool resumes = mode == FILE_LOADER_FILE_EXISTS_RESUME || mode == FILE_LOADER_FILE_EXISTS_RESUME_KEEP;
    if (resumes && load.output->Open())
    {
        load.resumeAt = load.output->Seek(0, IKXReader::SeekEnd);
        load.createOutput = false;
        if (load.resumeAt > 0 && load.resumeAt == GetSourceSize(load.source))
            return true;
    }

    const bool conditional = mode == FILE_LOADER_FILE_EXISTS_IF_NEWER;
    if (conditional && !existing.GetIsDirectory() && existing.GetFileSize() > 0)
    {
        load.targetUTC.SetToTime(existing.GetStatus().st_mtime, 0, /*toLocal=*/false, /*zeroIsNull=*/true);
        if (!load.targetUTC.IsNull())
            AddDownloadParametersRequestHeader(L"If-Modified-Since", load.targetUTC.FormatRFC822());
        AddDownloadParameter(IKXReader::kOptionUseCache, L"1");
        return LoadInternal(load) || m_strStatusCode.GetInt() == kStatusNotModified;
    }
    return LoadInternal(load);
}

// Through the loader's own stream, so that its restrictions hold for this request too and a cancel ends it.
long long CFileLoader::GetSourceSize(const KXFilename& source)
{
    if (!source.GetIsRemote())
        return KXFileInfo(source).GetFileSize();
    const KXStringArray sizeOnly = {IKXReader::kOptionRequestType, L"HEAD"};
    const KXStringArray parameters = std::exchange(m_aryDownloadParameters, sizeOnly);
    const bool opened = OpenSource(source);
    m_aryDownloadParameters = parameters;
    return opened ? m_pStream->GetSize() : -1;
}
