/*
 * Keeps atom bodies as raw bytes, so that they are written back just as they were read. The opaque
 * classes add the length of their bytes to the size and write them behind whatever the base class
 * writes. A range that does not read as atoms is held only as two positions in its source and is
 * copied from there on writing.
 */
#include "mp4/base/OpaqueAtoms.h"

#include <cinttypes>

uint64_t COpaqueAtom::RecomputeSize()
{
    m_nSize += m_aryData.size();
    return CAtom::RecomputeSize();
}

void COpaqueAtom::Put(CGeneralReader& out) const
{
    CAtom::Put(out);
    out.PutString(m_aryData);
}

void COpaqueAtom::PrintData(const char* label, int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "%s Length: %zu\n", label, m_aryData.size());
    PrintBytes(indent + 2, file, m_aryData);
    CAtom::Print(detail, indent + 1, file);
}

void CFREEAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "FREE\n");
    CAtom::Print(detail, indent + 1, file);
}

uint64_t COpaqueFullAtom::RecomputeSize()
{
    m_nSize += m_aryPayload.size();
    return CFullAtom::RecomputeSize();
}

void COpaqueFullAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    out.PutString(m_aryPayload);
}

CUnparsedBytes::CUnparsedBytes(CGeneralReader& source, uint64_t start, uint64_t end)
    : CAtom(0, nullptr), m_pSource(&source), m_nEnd(end)
{
    m_nPosition = start;
    m_nSize = end - start;
}

uint64_t CUnparsedBytes::RecomputeSize()
{
    // There is no header to count here, so the range is the whole contribution.
    return m_nSize += m_nEnd - m_nPosition;
}

void CUnparsedBytes::Put(CGeneralReader& out) const
{
    // The source is not owned: it must outlive this atom and still hold the same bytes at these
    // positions.
    out.WriteFromFile(m_pSource, m_nPosition, m_nEnd);
}

void CUnparsedBytes::Print(int, int indent, FILE* file) const
{
    PrintText(indent, file, "UNPARSED Position: %" PRIu64 ", length=%" PRIu64 "\n", m_nPosition, m_nEnd - m_nPosition);
}

void CUnparsedBytes::CutAt(uint64_t end)
{
    m_nEnd = end;
    m_nSize = end - m_nPosition;
}
