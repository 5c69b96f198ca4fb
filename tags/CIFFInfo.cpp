#include "tags/CIFFInfo.h"

#include "core/files/KXFilename.h"
#include "core/services/IKXReader.h"
#include "core/services/Services.h"
#include "tags/StreamAccess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

CIFFInfo::CIFFInfo() = default;

CIFFInfo::~CIFFInfo() = default;

int CIFFInfo::Open(const wchar_t* path, bool onlyPCM, bool allChunks)
{
    Close();
    Reset();
    m_strFilename = KXString(path);
    // Taken before the stream opens the file: where the name leads to the same file once it is open, the stream holds
    // that file; where it still leads to it as it was then after the walk, the walk read it as it then was. A volume
    // that puts a file of a lower layer in an upper one on its first opening for writing gives it a new time of
    // change then.
    const KXFileIdentity named(GetSystemPath());
    m_bWritableAtOpen = !m_bReadOnly && !m_bAudioOnly && GetWriteRefusal(GetSystemPath()).IsEmpty();
    m_pOwnedReader.reset(CreateGenericReader(m_strFilename));
    m_pReader = m_pOwnedReader.get();
    if (!m_pReader || !(m_bReadOnly || m_bAudioOnly ? m_pReader->OpenReadOnly() : m_pReader->Open()))
    {
        m_strLastError = KXFormatString(L"The file cannot be opened: %s.", strerror(errno));
        return kFailure;
    }
    const KXFileIdentity opened(GetSystemPath());
    m_bOnlyPCM = onlyPCM;
    const int result = Walk(allChunks);
    NoteRead(named.GetIsSameFile(opened) ? opened : KXFileIdentity());
    return result;
}

KXString CIFFInfo::GetSystemPath() const
{
    return KXFilename(m_strFilename).GetFilenameForUseWithOperatingSystem();
}

void CIFFInfo::NoteRead(const KXFileIdentity& before)
{
    m_ReadIdentity = before == KXFileIdentity(GetSystemPath()) ? before : KXFileIdentity();
}

// Another length means that someone else has changed the file, and that our offsets cannot be trusted. Where the
// name no longer leads to the file that was read, or that file has another time, a save would write where nobody
// looks or lose what another program wrote.
bool CIFFInfo::GetIsAsRead()
{
    return m_pReader->GetSize() == m_nTotalBytes &&
           (!m_pOwnedReader || KXFileIdentity(GetSystemPath()) == m_ReadIdentity);
}

int CIFFInfo::Open(IKXReader* reader, bool onlyPCM, bool allChunks)
{
    if (reader)
    {
        Close();
        m_pReader = reader;
        m_ReadIdentity = KXFileIdentity();
    }
    // The walk starts from an empty tag, which would drop changes not yet saved.
    else if (GetHasChanges())
        SaveMetadataChanges(/*remove=*/false);
    m_bOnlyPCM = onlyPCM;
    // The stream holds the file that was read before, which the name may no longer lead to.
    const KXFileIdentity before = m_pOwnedReader ? KXFileIdentity(GetSystemPath()) : KXFileIdentity();
    const int result = Walk(allChunks);
    if (m_pOwnedReader)
        NoteRead(before.GetIsSameFile(m_ReadIdentity) ? before : KXFileIdentity());
    return result;
}

int CIFFInfo::ReOpen()
{
    return Open(m_strFilename, /*onlyPCM=*/true, /*allChunks=*/true);
}

int CIFFInfo::Close()
{
    bool saved = !GetHasChanges() || SaveMetadataChanges(/*remove=*/false);
    // Some file systems report a failed write only when the file is closed.
    if (m_pOwnedReader && m_bOpen && !m_pOwnedReader->Close())
    {
        if (saved)
            m_strLastError = L"Closing the file failed, so what was written to it may not have reached the disk.";
        saved = false;
    }
    m_ID3Tag.m_bModified = false;
    m_strRefusedChange = KXString();
    if (m_pUITSChunk)
        m_pUITSChunk->m_bChanged = false;
    m_pReader = nullptr;
    m_pOwnedReader.reset();
    m_bOpen = false;
    return saved ? kSuccess : kFailure;
}

int CIFFInfo::Walk(bool allChunks)
{
    Reset();
    m_strLastError = KXString();
    if (!m_pReader || !m_pReader->GetIsOpen())
    {
        m_strLastError = L"No file is open.";
        return kFailure;
    }
    return OpenInternal(m_bOnlyPCM, allChunks);
}

bool CIFFInfo::CompleteWalk()
{
    if (m_bAudioOnly)
    {
        m_strLastError = L"The file was opened for its audio alone, so its tags were not read.";
        return false;
    }
    if (!m_bOpen || m_bWalkComplete ||
        (!m_pReader->GetIsStreaming() && Walk(/*allChunks=*/true) == kSuccess && m_bWalkComplete))
        return true;
    m_strLastError = L"The chunks behind the audio cannot be read.";
    return false;
}

void CIFFInfo::Reset()
{
    m_Format = CAudioFormat();
    m_nHeaderBytes = m_nTrailerBytes = m_nTotalBytes = m_nDataBytes = 0;
    m_bOpen = m_bTruncated = m_bWalkComplete = m_bReadFailed = false;
    m_strRefusedChange = KXString();
    m_nUITSChunks = 0;
    m_ID3Tag.Empty();
    m_nID3ChunkIndex = -1;
    m_aryChunks.clear();
    m_pUITSChunk.reset();
    m_strChunkRefusal = KXString();
}

int CIFFInfo::ReadBlocks(void* buffer, long long first, long long count, long long* bytesRead, bool restorePosition)
{
    m_bReadFailed = true;
    // A frame before the first would read the header as audio.
    if (!m_bOpen || first < 0)
        return kFailure;

    // Anything past the last frame is alike, and clamping it keeps the products in range.
    const long long pastEnd = GetTotalBlocks() + 1;
    const long long position = GetByteFromBlock(std::min(first, pastEnd));
    const long long wanted =
        std::min(std::clamp(count, 0LL, pastEnd) * GetBitsPerBlock() / 8, m_nHeaderBytes + m_nDataBytes - position);

    std::optional<CStreamPositionKeeper> keeper;
    if (restorePosition)
        keeper.emplace(*m_pReader);
    if (wanted > 0 && !SeekTo(*m_pReader, position))
        return kFailure;
    const long long read = ReadUpTo(*m_pReader, buffer, wanted);
    m_bReadFailed = read < wanted;
    if (bytesRead)
        *bytesRead = read;
    return kSuccess;
}

long long CIFFInfo::GetBitsPerBlock() const
{
    if (m_Format.nBlockAlign != 0)
        return m_Format.nBlockAlign * 8LL;
    const long long bits = static_cast<long long>(m_Format.nChannels) * m_Format.wBitsPerSample;
    return bits != 0 ? bits : 8;
}

CAudioFormat* CIFFInfo::GetAudioFormat()
{
    return &m_Format;
}

int CIFFInfo::GetLengthMS()
{
    if (!m_bOpen)
        return kFailure;
    if (m_Format.nAvgBytesPerSec == 0)
        return 0;
    const double length = static_cast<double>(m_nDataBytes) * 1000.0 / m_Format.nAvgBytesPerSec;
    return static_cast<int>(std::min<double>(length + 0.5, INT_MAX));
}

long long CIFFInfo::GetTotalBlocks()
{
    return m_bOpen ? m_nDataBytes * 8 / GetBitsPerBlock() : kFailure;
}

long long CIFFInfo::GetTotalSamples()
{
    if (!m_bOpen || m_Format.nChannels == 0 || m_Format.wBitsPerSample < 8)
        return kFailure;
    const long long samples = m_nDataBytes / (m_Format.wBitsPerSample / 8);
    return samples - samples % m_Format.nChannels;
}

unsigned int CIFFInfo::GetSampleRate()
{
    return m_bOpen ? m_Format.nSamplesPerSec : UINT_MAX;
}

int CIFFInfo::GetBitsPerSample()
{
    return m_bOpen ? m_Format.wValidBitsPerSample : kFailure;
}

int CIFFInfo::GetBytesPerSample()
{
    return m_bOpen ? m_Format.wBitsPerSample / 8 : kFailure;
}

int CIFFInfo::GetChannels()
{
    return m_bOpen ? m_Format.nChannels : kFailure;
}

unsigned int CIFFInfo::GetAverageBytesPerSecond()
{
    return m_bOpen ? m_Format.nAvgBytesPerSec : UINT_MAX;
}

int CIFFInfo::GetFormatID()
{
    return m_bOpen ? m_Format.wFormatTag : kFailure;
}

int CIFFInfo::GetBlockAlign()
{
    if (!m_bOpen)
        return kFailure;
    // Callers step through the data by this many bytes a frame, which only a whole number of bytes allows. A stored
    // block align always is one.
    const long long bits = GetBitsPerBlock();
    return bits % 8 == 0 ? static_cast<int>(bits / 8) : 0;
}

long long CIFFInfo::GetDataBytes()
{
    return m_bOpen ? m_nDataBytes : kFailure;
}

long long CIFFInfo::GetTotalBytes()
{
    return m_bOpen ? m_nTotalBytes : kFailure;
}

long long CIFFInfo::GetHeaderBytes()
{
    return m_bOpen ? m_nHeaderBytes : kFailure;
}

int CIFFInfo::GetHeaderData(void* out)
{
    if (!m_bOpen || m_pReader->GetIsStreaming())
        return kFailure;
    const CStreamPositionKeeper keeper(*m_pReader);
    // A header that was not read whole is no header, and the caller is told so.
    return ReadAt(*m_pReader, 0, out, m_nHeaderBytes) ? kSuccess : kFailure;
}

void CIFFInfo::IFFInfoFlipLong(unsigned char* bytes)
{
    std::reverse(bytes, bytes + sizeof(uint32_t));
}

void CIFFInfo::IFFInfoFlipShort(unsigned char* bytes)
{
    std::reverse(bytes, bytes + sizeof(uint16_t));
}
