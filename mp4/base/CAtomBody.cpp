#include "mp4/base/CAtomBody.h"

#include "core/app/CLogHelper.h"
#include "mp4/base/Exception.h"
#include "mp4/base/FourCC.h"

#include <algorithm>

namespace
{

constexpr uint64_t kMaxLoggedBytes = 24;
constexpr const char* kLogContext = "CAtom::Read";

// A negative `sizeLeft` tells how far the fields reach past the atom. The message is the line that is logged.
Exception LogSizeError(const AtomHeader& header, uint64_t sizeLeft)
{
    const std::string type = GetFourCCName(header.type);
    const Exception logged(L"CAtom::Read Expected empty size %I64d, Pos %I64d, Size %I64d, %s\n", sizeLeft,
                           header.position, header.size, type);
    CLogHelper(LOG_CATEGORY_MP4, kLogContext).Log("%s", logged.GetMessage());
    return logged;
}

} // namespace

CAtomBody::CAtomBody(CGeneralReader& reader, const AtomHeader& header)
    : m_Reader(reader),
      m_Header(header),
      m_nStart(reader.GetPosition()),
      m_nSizeLeft(header.position + header.size - m_nStart)
{}

uint32_t CAtomBody::ReadCount(uint32_t entryBytes)
{
    const auto count = Read<uint32_t>();
    Require(uint64_t{count} * entryBytes);
    return count;
}

ByteVector CAtomBody::ReadBytes(uint64_t count)
{
    Require(count);
    ByteVector bytes(count);
    m_Reader.GetBytes(bytes);
    Consume(count);
    return bytes;
}

ByteVector CAtomBody::ReadString()
{
    ByteVector bytes;
    m_Reader.GetString(bytes, m_nSizeLeft, /*readAll=*/false);
    Consume(bytes.size());
    return bytes;
}

uint32_t CAtomBody::Peek(uint32_t offset)
{
    Require(offset + sizeof(uint32_t));
    const uint64_t position = m_Reader.GetPosition();
    SeekTo(position + offset);
    const auto value = m_Reader.Get<uint32_t>();
    SeekTo(position);
    return value;
}

void CAtomBody::SkipRest()
{
    SeekTo(m_Reader.GetPosition() + std::min(m_nSizeLeft, m_Reader.GetBytesLeft()));
    m_nSizeLeft = 0;
}

void CAtomBody::Rewind()
{
    SeekTo(m_nStart);
    m_nSizeLeft = m_Header.position + m_Header.size - m_nStart;
}

void CAtomBody::RequireEmpty()
{
    if (m_nSizeLeft == 0)
        return;
    // As where a field is missing: bytes that are not there are no bytes too many.
    if (m_Reader.GetBytesLeft() < m_nSizeLeft)
        throw Exception(Exception::kReadPastEOF);

    const Exception error = LogSizeError(m_Header, m_nSizeLeft);
    const CLogHelper log(LOG_CATEGORY_MP4, kLogContext);
    for (const uint8_t byte : ReadBytes(std::min({m_nSizeLeft, m_Reader.GetBytesLeft(), kMaxLoggedBytes})))
        log.Log(byte >= ' ' && byte <= '~' ? "%x %c" : "%x", byte, byte);
    throw error;
}

void CAtomBody::ThrowMissing(uint64_t count) const
{
    if (m_Reader.GetBytesLeft() < m_nSizeLeft)
        throw Exception(Exception::kReadPastEOF);
    throw LogSizeError(m_Header, m_nSizeLeft - count);
}

void CAtomBody::SeekTo(uint64_t position)
{
    if (!m_Reader.Seek(position))
        throw Exception(Exception::kSeekFailed);
}
