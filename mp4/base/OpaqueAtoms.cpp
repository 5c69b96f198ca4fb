#include "mp4/base/OpaqueAtoms.h"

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
