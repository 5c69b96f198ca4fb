/*
 * Keeps one typed value: eight bytes of fields, then a payload that runs to the end of the atom.
 * The reading constructor, RecomputeSize and Put share that layout and must change together. The
 * payload is stored without regard to the data type, so whoever sets it must make the two match.
 */
#include "mp4/metadata/CTagDataAtom.h"

#include <algorithm>

namespace
{

constexpr uint32_t kFieldBytes = 8;
// The version's one byte and these three make four of kFieldBytes; country and language take two
// each.
constexpr size_t kDataTypeBytes = 3;

} // namespace

CTagDataAtom::CTagDataAtom(CAtomBody& body) : CAtom(body)
{
    m_nVersion = body.Read<uint8_t>();
    m_nDataType = body.Read<uint32_t, kDataTypeBytes>();
    m_nCountry = body.Read<uint16_t>();
    m_nLanguage = body.Read<uint16_t>();
    m_aryPayload = body.ReadRest();
}

CTagDataAtom::CTagDataAtom(CAtom* parent, uint32_t dataType, uint16_t country, uint16_t language)
    : CAtom("data"_4cc, parent), m_nDataType(dataType), m_nCountry(country), m_nLanguage(language)
{}

uint64_t CTagDataAtom::RecomputeSize()
{
    m_nSize += kFieldBytes + m_aryPayload.size();
    return CAtom::RecomputeSize();
}

void CTagDataAtom::Put(CGeneralReader& out) const
{
    CAtom::Put(out);
    out.Put(m_nVersion);
    out.Put<uint32_t, kDataTypeBytes>(m_nDataType);
    out.Put(m_nCountry);
    out.Put(m_nLanguage);
    out.PutString(m_aryPayload);
}

void CTagDataAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "_DATA atom Type: %u, %u\n", m_nVersion, m_nDataType);
    std::fprintf(file, "_DATA atom Locale: %u, %u\n", m_nCountry, m_nLanguage);
    std::fprintf(file, "_DATA atom Length: %zu\n", m_aryPayload.size());
    PrintBytes(indent + 2, file, m_aryPayload);
    CAtom::Print(detail, indent + 1, file);
}

void CTagDataAtom::Set(ByteVector payload)
{
    // The size moves by the difference, so the old payload must still be in place here.
    m_nSize += payload.size() - m_aryPayload.size();
    m_aryPayload = std::move(payload);
}

void CTagDataAtom::SetDataLength(uint32_t length)
{
    // Going from 4 bytes to 6 gives six zeros, and from 4 to 2 the first two.
    Set(length > m_aryPayload.size() ? ByteVector(length)
                                     : ByteVector(m_aryPayload.begin(), m_aryPayload.begin() + length));
}

void CTagDataAtom::AppendData(uint32_t offset, std::span<const uint8_t> bytes)
{
    if (offset + bytes.size() <= m_aryPayload.size())
        std::copy(bytes.begin(), bytes.end(), m_aryPayload.begin() + offset);
}
