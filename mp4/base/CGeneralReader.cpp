#include "mp4/base/CGeneralReader.h"

#include "core/services/Services.h"
#include "core/threads/CBufferer.h"
#include "mp4/base/Exception.h"

#include <algorithm>
#include <cerrno>

CGeneralReader::CGeneralReader() = default;

CGeneralReader::~CGeneralReader()
{
    CloseWriter();
}

bool CGeneralReader::Open(const KXString& name, bool forWriting)
{
    Close(/*closeStream=*/false);
    m_nLength = m_nPosition = m_nReadIndex = 0;
    m_aryReadAhead.clear();

    m_pStream.reset(CreateGenericReader(name));
    if (!m_pStream || !(forWriting ? m_pStream->OpenForWriting() : m_pStream->OpenReadOnly()))
        return false;
    m_nLength = std::max(m_pStream->GetSize(), 0LL);
    if (forWriting)
        m_pWriter = std::make_unique<CReaderBufferer>(CBuffererBase::MODE_WRITE, m_pStream.get(), /*owned=*/false);
    return true;
}

bool CGeneralReader::Close(bool closeStream)
{
    const bool written = CloseWriter();
    const bool closed = !m_pStream || !closeStream || m_pStream->Close();
    m_pStream.reset();
    m_bWriteFailed = false;
    return written && closed;
}

bool CGeneralReader::CloseWriter()
{
    if (m_pWriter && !m_pWriter->Close())
    {
        m_bWriteFailed = true;
        errno = m_pWriter->GetError();
    }
    m_pWriter.reset();
    return !m_bWriteFailed;
}

bool CGeneralReader::Seek(uint64_t position)
{
    const uint64_t blockStart = m_nPosition - m_nReadIndex;
    if (position < blockStart || position - blockStart > m_aryReadAhead.size())
        return SeekStream(position);
    m_nReadIndex = position - blockStart;
    m_nPosition = position;
    return true;
}

bool CGeneralReader::SeekStream(uint64_t position)
{
    const auto offset = static_cast<long long>(position);
    if (!m_pStream || offset < 0 || m_pStream->Seek(offset, IKXReader::SeekBegin) != offset)
        return false;
    m_nPosition = position;
    m_aryReadAhead.clear();
    m_nReadIndex = 0;
    return true;
}

void CGeneralReader::ReadAhead()
{
    const auto wanted = static_cast<int>(std::min<uint64_t>(GetBytesLeft(), kBlockBytes));
    if (!m_pStream || wanted == 0)
        throw Exception(Exception::kReadPastEOF);

    m_nReadIndex = 0;
    m_aryReadAhead.resize(wanted);
    m_aryReadAhead.resize(std::max(m_pStream->Read(m_aryReadAhead.data(), wanted), 0));
    if (m_aryReadAhead.empty())
        throw Exception(Exception::kShortRead);
}

void CGeneralReader::GetBytes(std::span<uint8_t> bytes)
{
    while (!bytes.empty())
    {
        if (m_nReadIndex == m_aryReadAhead.size())
            ReadAhead();
        const size_t count = std::min(bytes.size(), m_aryReadAhead.size() - m_nReadIndex);
        std::copy_n(m_aryReadAhead.data() + m_nReadIndex, count, bytes.data());
        m_nReadIndex += count;
        m_nPosition += count;
        bytes = bytes.subspan(count);
    }
}

void CGeneralReader::GetString(ByteVector& bytes, uint64_t maxCount, bool readAll)
{
    bytes.clear();
    while (bytes.size() < maxCount && (readAll || bytes.empty() || bytes.back() != 0))
        bytes.push_back(GetByte());
}

void CGeneralReader::PutZeros(int count)
{
    while (count-- > 0)
        Put<uint8_t>(0);
}

void CGeneralReader::PutString(std::span<const uint8_t> bytes)
{
    if (!m_pWriter)
        throw Exception(Exception::kWriteFailed);
    m_nPosition += bytes.size();
    while (!bytes.empty())
    {
        const size_t count = std::min<size_t>(bytes.size(), kBlockBytes);
        m_pWriter->Write(bytes.data(), static_cast<int>(count));
        bytes = bytes.subspan(count);
    }
    // Stops at the first failed write, with its reason in errno.
    if (m_pWriter->GetFailed())
    {
        errno = m_pWriter->GetError();
        throw Exception(Exception::kWriteFailed);
    }
}

void CGeneralReader::WriteFromFile(CGeneralReader* source, uint64_t start, uint64_t end)
{
    if (!source->CloseWriter())
        throw Exception(Exception::kWriteFailed);
    const uint64_t position = source->m_nPosition;
    if (!source->SeekStream(start))
        throw Exception(Exception::kSeekFailed);

    // A read that falls short without an error leaves none behind it.
    errno = 0;
    uint8_t block[kBlockBytes];
    while (source->m_nPosition < end)
    {
        const auto wanted = static_cast<int>(std::min<uint64_t>(end - source->m_nPosition, kBlockBytes));
        const int count = source->m_pStream->Read(block, wanted);
        source->m_nPosition += std::max(count, 0);
        if (count != wanted)
            throw Exception(Exception::kShortRead);
        PutString({block, static_cast<size_t>(count)});
    }
    if (!source->SeekStream(position))
        throw Exception(Exception::kSeekFailed);
}
