#include "core/containers/KXBuffer.h"

#include "core/text/KXString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{

// More than any machine has. A size read from a damaged file stops here, before it can overflow a sum.
constexpr int64_t kMaxBytes = int64_t{1} << 39;

// From this size on storage grows by half, so that many small appends do not copy it each time.
constexpr int64_t kGeometricGrowthFrom = 4096;

} // namespace

KXBuffer::KXBuffer(int64_t size, bool zero)
{
    GetAppendBlock(size, zero);
}

KXBuffer::KXBuffer(const KXBuffer& other)
{
    FromBuffer(other);
}

KXBuffer::~KXBuffer()
{
    std::free(m_pData);
}

bool KXBuffer::operator==(const KXBuffer& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}

bool KXBuffer::Grow(int64_t needed, int64_t extra)
{
    const int64_t reserve = std::max(extra, m_nAllocated < kGeometricGrowthFrom ? 0 : m_nAllocated / 2);
    const int64_t generous = std::max(needed, m_nAllocated + std::min(reserve, kMaxBytes - m_nAllocated));
    for (const int64_t allocated : {generous, needed})
    {
        if (void* grown = std::realloc(m_pData, allocated))
        {
            m_pData = static_cast<unsigned char*>(grown);
            m_nAllocated = allocated;
            return true;
        }
    }
    return false;
}

unsigned char* KXBuffer::GetAppendBlock(int64_t count, bool zero, int64_t extra, bool advance)
{
    count = std::max<int64_t>(count, 0);
    if (count > kMaxBytes - m_nSize || (m_nSize + count > m_nAllocated && !Grow(m_nSize + count, extra)))
        return nullptr;

    unsigned char* block = end();
    if (zero)
        std::fill_n(block, count, 0);
    if (advance)
        m_nSize += count;
    return block;
}

bool KXBuffer::Append(const void* data, int64_t count, int64_t extra)
{
    if (count < 1 || !data)
        return count < 1;

    // Growing may move the data, when it is this buffer's own.
    const auto* bytes = static_cast<const unsigned char*>(data);
    const int64_t ownOffset = !std::less()(bytes, m_pData) && std::less()(bytes, end()) ? bytes - m_pData : -1;
    unsigned char* block = GetAppendBlock(count, /*zero=*/false, extra);
    if (block)
        std::memmove(block, ownOffset < 0 ? bytes : m_pData + ownOffset, count);
    return block != nullptr;
}

void KXBuffer::AppendStringANSI(const KXString& text, bool terminate, int64_t extra)
{
    KXPtr<char> bytes;
    text.GetANSI(bytes);
    Append(bytes.Get(), std::strlen(bytes) + terminate, extra);
}

void KXBuffer::PadForBlockAlign(int64_t block, unsigned char fill, int64_t extra)
{
    const int64_t padding = block < 1 ? 0 : (block - m_nSize % block) % block;
    if (unsigned char* bytes = GetAppendBlock(padding, /*zero=*/false, extra))
        std::fill_n(bytes, padding, fill);
}

bool KXBuffer::SetSize(int64_t size, bool zero)
{
    if (size > m_nSize)
        return GetAppendBlock(size - m_nSize, zero) != nullptr;
    m_nSize = std::max<int64_t>(size, 0);
    return true;
}

bool KXBuffer::RemoveLeft(int64_t count)
{
    if (count < 1)
        return false;
    if (count < m_nSize)
        std::memmove(m_pData, m_pData + count, m_nSize - count);
    return RemoveRight(count);
}

bool KXBuffer::RemoveRight(int64_t count)
{
    return count >= 1 && SetSize(m_nSize - count);
}

void KXBuffer::Empty(bool freeMemory)
{
    m_nSize = 0;
    if (freeMemory)
        *this = KXBuffer();
}

void KXBuffer::Swap(KXBuffer& other) noexcept
{
    std::swap(m_pData, other.m_pData);
    std::swap(m_nSize, other.m_nSize);
    std::swap(m_nAllocated, other.m_nAllocated);
}

bool KXBuffer::FromBuffer(const KXBuffer& source, int64_t count, int64_t offset)
{
    offset = std::clamp<int64_t>(offset, 0, source.m_nSize);
    const int64_t available = source.m_nSize - offset;
    return FromBuffer(source.m_pData + offset, count == -1 ? available : count > available ? 0 : count);
}

bool KXBuffer::FromBuffer(const void* data, int64_t count)
{
    // Data from this buffer's own content fits its storage, and so stays where it is until it has been moved.
    Empty();
    return count >= 1 && Append(data, count);
}

void KXBuffer::FromStringBase64(const KXString& text)
{
    text.ToBinary(*this);
}

KXString KXBuffer::ToStringBase64() const
{
    KXString text;
    text.FromBinary(m_pData, static_cast<int>(std::min<int64_t>(m_nSize, INT_MAX)), /*lineBreaks=*/true);
    return text;
}

int64_t KXBuffer::Search(const unsigned char* pattern, int64_t length, int64_t start, int step) const
{
    if (!pattern || length < 1 || step < 1)
        return -1;
    for (int64_t offset = std::max<int64_t>(start, 0); offset <= m_nSize - length; offset += step)
    {
        if (m_pData[offset] == pattern[0] && std::memcmp(m_pData + offset, pattern, length) == 0)
            return offset;
    }
    return -1;
}

unsigned KXBuffer::ReadBits(int64_t bitOffset, int count) const
{
    if (bitOffset < 0 || count < 1 || bitOffset > m_nSize * CHAR_BIT - count)
        return 0;
    unsigned value = 0;
    for (int64_t bit = bitOffset; bit < bitOffset + count; bit++)
        value = value << 1 | (m_pData[bit / CHAR_BIT] >> (CHAR_BIT - 1 - bit % CHAR_BIT) & 1);
    return value;
}
