#include "core/files/CFileLoader.h"

#include "core/files/CZLibHelper.h"
#include "core/files/KXFile.h"
#include "core/files/KXFileSystem.h"
#include "core/services/Services.h"

#include <algorithm>

namespace
{

constexpr long long kUnlimited = LLONG_MAX;
constexpr long long kStreamChunkBytes = 64 << 10;
constexpr long long kFileChunkBytes = 1 << 20;

// The most memory that a server can claim by announcing a length.
constexpr long long kMaxReserveForURL = 64 << 20;

constexpr int kStatusPartialContent = 206;
constexpr int kStatusRangeNotSatisfiable = 416;

bool GetHasFailed(IKXReader& stream)
{
    return !stream.GetInfo(IKXReader::kInfoError).IsEmpty();
}

bool GetIsAtEnd(IKXReader& stream)
{
    char beyond;
    return stream.Read(&beyond, 1) == 0 && !GetHasFailed(stream);
}

bool GetIsGZipEncoded(IKXReader& stream)
{
    return KXString(stream.GetInfo(IKXReader::kInfoContentEncoding)).Lower().Find(L"gzip") >= 0;
}

// As far as the file goes.
bool GetBeginsAsGZip(const KXFilename& file)
{
    constexpr std::string_view kSignature = "\x1f\x8b";
    KXBuffer start;
    return start.FromFile(file, kSignature.size()) && kSignature.starts_with(std::string(start.begin(), start.end()));
}

// A range is "bytes first-last/total", where the total may be "*".
bool GetIsRangeToEnd(const KXString& range, long long first)
{
    const KXString start = KXFormatString(L"bytes %d-", first);
    const long long last = range.Mid(start.GetLength()).GetInt64();
    const long long total = range.SpanExcludingReverse(L"/").GetInt64();
    return range.BeginsWith(start, /*noCase=*/true) && (total < 1 || last == total - 1);
}

} // namespace

bool CFileLoader::LoadBuffer(const KXFilename& source, KXBuffer& buffer)
{
    Load load{.source = source, .buffer = &buffer};
    return Run([&] { return LoadInternal(load); });
}

bool CFileLoader::Cancel(bool cancel)
{
    const KXSingleLock lock(&m_Lock);
    m_pCancel->SetCancelWithoutCallback(cancel);
    if (cancel && m_pStream && !m_pStream->GetIsClosed())
        m_pStream->Close();
    return true;
}

// The token calls back under its own lock, so the callback is never changed under the loader's.
bool CFileLoader::Run(const std::function<bool()>& work)
{
    if (m_bBusy.exchange(true))
        return false;
    m_strLocation.Empty();
    m_strAllHeaders.Empty();
    m_strStatusCode.Empty();
    m_Cancel.SetCancelWithoutCallback(false);
    m_pCancel->SetCallback(this);

    const bool loaded = !m_pCancel->GetCancel() && work();

    m_pCancel->SetCallback(nullptr);
    SetStream(nullptr);
    ResetDownloadParameters();
    m_bBusy = false;
    return loaded;
}

void CFileLoader::SetStream(IKXReader* stream)
{
    const KXSingleLock lock(&m_Lock);
    m_pStream.reset(stream);
}

bool CFileLoader::LoadInternal(Load& load)
{
    if (load.buffer)
        load.buffer->Empty();
    IKXMessageBoxHelper* messages = m_bShowProgress ? GetKXMessageBoxHelper() : nullptr;
    if (messages)
        load.waitMessage.reset(
            messages->CreateWaitMessage(m_strProgressText, m_nProgressDelayMS, nullptr, m_bCancellable, this));

    const bool loaded = load.output || m_bAllowReader ? LoadInternalReader(load) : LoadInternalNoReader(load);

    load.waitMessage.reset();
    if (load.buffer && !loaded)
        load.buffer->Empty();
    return loaded;
}

bool CFileLoader::LoadInternalNoReader(const Load& load)
{
    KXFile file(load.source, KXFile::AccessRead, KXFile::ShareReadWrite, KXFile::OpenExisting);
    file.SetSequentialScan(true);
    if (!file.Open() || !KXFileSystem::FileExistsLowLevel(load.source.GetFilenameForUseWithOperatingSystem()))
        return false;
    const long long size = file.GetLength();
    if (size < 0 || GetIsTooLong(size) || !load.buffer->SetSize(GetLengthToRead(size)))
        return false;

    unsigned count = 0;
    for (long long done = 0; done < load.buffer->GetSize(); done += count)
    {
        const auto wanted = static_cast<unsigned>(std::min(load.buffer->GetSize() - done, kFileChunkBytes));
        if (m_pCancel->GetCancel() || !file.Read(load.buffer->GetData() + done, wanted, count) || count == 0)
            return false;
    }
    return true;
}

bool CFileLoader::LoadInternalReader(Load& load)
{
    if (!(load.resumeAt > 0 ? OpenSourceForResuming(load) : OpenSource(load.source)))
        return false;
    if (GetIsTargetCurrent(load))
    {
        m_strStatusCode.FromInt(kStatusNotModified);
        return false;
    }

    // What is left of the source. The answer to a range request counts just that, a file that was sought does not.
    const long long size = m_pStream->GetSize() < 0 ? -1 : m_pStream->GetSize() - m_pStream->GetPosition();
    if (GetIsTooLong(size))
        return false;
    if (load.output && load.createOutput)
    {
        load.created = load.output->Create();
        if (!load.created)
            return false;
    }

    const bool transferred = Transfer(load, size);
    const bool closed = !load.output || load.output->Close();
    return transferred && closed && !m_pCancel->GetCancel() && Decompress(load);
}

bool CFileLoader::OpenSource(const KXFilename& source)
{
    if (source.GetIsRemote() && !m_bAllowInternet)
        return false;
    SetStream(CreateGenericReader(source.GetFilenameWithProperties()));

    // A cancel that came before this point found no stream to close.
    if (!m_pStream || m_pCancel->GetCancel())
        return false;
    if (source.GetIsRemote())
    {
        if (m_nBodyLength > INT_MAX)
            return false;
        m_pStream->SetTimeout(kReaderTimeoutMS);
        m_pStream->SetPostData(m_pBody, static_cast<int>(m_nBodyLength));
        m_pStream->SetParameters(m_aryDownloadParameters.GetList(L'|'));
        if (m_bHttpsOnly)
            m_pStream->SetOption(IKXReader::kOptionHttpsOnly, L"1");
    }

    const bool opened = m_pStream->OpenReadOnly();
    m_strLocation = m_pStream->GetInfo(IKXReader::kInfoLocation);
    m_strAllHeaders = m_pStream->GetInfo(IKXReader::kInfoAllHeaders);
    m_strStatusCode = m_pStream->GetInfo(IKXReader::kInfoStatusCode);
    return opened && !m_pCancel->GetCancel();
}

// Opens the source where the target ends. When that is not to be had, it opens all of it for a target written anew.
bool CFileLoader::OpenSourceForResuming(Load& load)
{
    AddDownloadParameter(IKXReader::kOptionRangeStart, KXIntString(load.resumeAt));
    const bool opened = OpenSource(load.source);
    const int status = m_strStatusCode.GetInt();
    if (opened && !load.source.GetIsRemote())
    {
        load.createOutput =
            m_pStream->GetSize() < load.resumeAt || m_pStream->Seek(load.resumeAt, IKXReader::SeekBegin) < 0;
        return true;
    }
    // A partial target holds the bytes as they were sent, so only an answer in the same encoding continues it.
    if (status == kStatusPartialContent && GetIsRangeToEnd(GetResponseHeader(L"Content-Range"), load.resumeAt) &&
        GetIsGZipEncoded(*m_pStream) == GetBeginsAsGZip(load.target))
        return opened;

    load.createOutput = true;
    if (status != kStatusPartialContent && status != kStatusRangeNotSatisfiable)
        return opened;
    AddDownloadParameter(IKXReader::kOptionRangeStart, L"0");
    return OpenSource(load.source) && m_strStatusCode.GetInt() != kStatusPartialContent;
}

bool CFileLoader::GetIsTargetCurrent(const Load& load)
{
    KXDateTime modified;
    return !load.targetUTC.IsNull() && modified.Parse(GetResponseHeader(L"Last-Modified")) &&
           modified.GetAsTime(0, /*toUTC=*/false) <= load.targetUTC.GetAsTime(0, /*toUTC=*/false) &&
           m_pStream->GetSize() == load.target.GetFileSize(/*allowURL=*/false);
}

bool CFileLoader::GetIsTooLong(long long size) const
{
    return m_bFailWhenLonger && m_nMaximumLength > 0 && size > m_nMaximumLength;
}

long long CFileLoader::GetLengthToRead(long long size) const
{
    return std::min(size < 0 ? kUnlimited : size, m_nMaximumLength > 0 ? m_nMaximumLength : kUnlimited);
}

bool CFileLoader::Transfer(const Load& load, long long size)
{
    const bool remote = load.source.GetIsRemote();
    const long long toRead = GetLengthToRead(size);
    const long long chunk = remote || size < 0 ? kStreamChunkBytes : kFileChunkBytes;
    if (load.buffer && size > 0)
        load.buffer->GetAppendBlock(remote ? std::min(toRead, kMaxReserveForURL) : toRead, /*zero=*/false, 0,
                                    /*advance=*/false);

    KXBuffer scratch;
    KXBuffer& buffer = load.buffer ? *load.buffer : scratch;
    for (long long done = 0; done < toRead;)
    {
        scratch.Empty();
        const int wanted = static_cast<int>(std::min(chunk, toRead - done));
        unsigned char* block = buffer.GetAppendBlock(wanted);
        if (!block)
            return false;
        const int count = m_pStream->Read(block, wanted);
        buffer.RemoveRight(wanted - count);
        if (load.output && load.output->Write(block, count) != count)
            return false;
        done += count;

        ShowProgress(load, done, toRead);
        if (m_pCancel->GetCancel())
            return false;
        if (count < wanted)
            return size < 0 && done > 0 && !GetHasFailed(*m_pStream);
    }
    return size >= 0 || !m_bFailWhenLonger || GetIsAtEnd(*m_pStream);
}

void CFileLoader::ShowProgress(const Load& load, long long done, long long toRead) const
{
    if (!load.waitMessage)
        return;
    const bool url = load.source.GetIsURL();
    KXString text = m_strTitle.IsEmpty() ? TranslateString(url ? L"Internet resource" : L"Local resource") : m_strTitle;
    if (!m_bTitleOnly)
        text = KXFormatString(L"%s '%s'", TranslateString(url ? L"Downloading" : L"Reading"), text);

    text.AppendFormat(L"  (%s", KXFileSystem::FileSizeToReadableFileSize(done));
    const bool bounded = toRead != kUnlimited;
    if (bounded)
        text.AppendFormat(L" %s %s", TranslateString(L"of"), KXFileSystem::FileSizeToReadableFileSize(toRead));
    const long long percent = bounded ? done * 100 / toRead : 0;
    load.waitMessage->Update(text + L')', L"", static_cast<double>(percent));
}

bool CFileLoader::Decompress(const Load& load)
{
    if (!GetIsGZipEncoded(*m_pStream))
        return true;
    if (!load.buffer)
        return CZLibHelper().DecompressFile(GetOutputName(load).GetFilenameForUseWithOperatingSystem(), {}, nullptr);

    KXBuffer compressed;
    compressed.Swap(*load.buffer);
    return compressed.GetSize() <= INT_MAX &&
           CZLibHelper().DecompressGZipBuffer(*load.buffer, compressed.GetData(),
                                              static_cast<int>(compressed.GetSize()));
}
