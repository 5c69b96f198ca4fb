/*
 * Holds a 16-byte type followed by a payload, which it hands out or replaces as text or as bytes.
 * Reading, sizing and writing use the same order, type first. The type stays as it was read: the
 * setters touch the payload alone.
 */
#include "mp4/metadata/CUUIDAtom.h"

#include "core/containers/KXBuffer.h"
#include "mp4/metadata/TagValues.h"

#include <algorithm>

CUUIDAtom::CUUIDAtom(CAtomBody& body) : CAtom(body)
{
    // Checked first, so that the type is read whole or not at all.
    if (body.GetSizeLeft() < m_aryExtendedType.size())
        throw Exception(L"uuid atom must have larger size");
    body.ReadEach(m_aryExtendedType);
    m_aryPayload = body.ReadRest();
}

uint64_t CUUIDAtom::RecomputeSize()
{
    m_nSize += m_aryExtendedType.size() + m_aryPayload.size();
    return CAtom::RecomputeSize();
}

void CUUIDAtom::Put(CGeneralReader& out) const
{
    CAtom::Put(out);
    out.PutString(m_aryExtendedType);
    out.PutString(m_aryPayload);
}

void CUUIDAtom::Print(int detail, int indent, FILE* file) const
{
    PrintIndent(indent, file);
    for (const uint8_t byte : m_aryExtendedType)
        std::fprintf(file, "%x", byte);
    std::fprintf(file, "additional data Length: %zu\n", m_aryPayload.size());
    PrintBytes(indent + 2, file, m_aryPayload);
    CAtom::Print(detail, indent + 1, file);
}

bool CUUIDAtom::Get(KXString& text) const
{
    text.Empty();
    if (KXBuffer payload; payload.FromBuffer(m_aryPayload.data(), std::ssize(m_aryPayload)))
        text.FromBuffer(payload);
    return !text.IsEmpty();
}

bool CUUIDAtom::Get(uint8_t* bytes, uint32_t maximum) const
{
    // A longer payload is cut to maximum, and the result is still true.
    const size_t count = std::min<size_t>(m_aryPayload.size(), maximum);
    std::copy_n(m_aryPayload.begin(), count, bytes);
    return count > 0;
}

bool CUUIDAtom::Set(const KXString& text)
{
    const ByteVector bytes = TagValues::EncodeText(text);
    return Set(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool CUUIDAtom::Set(const uint8_t* bytes, uint32_t count)
{
    m_aryPayload.assign(bytes, bytes + count);
    // Five bytes are kept as six. The real count is not recorded, so reading meets the added zero
    // too.
    if (count % 2 != 0)
        m_aryPayload.push_back(0);
    return true;
}
