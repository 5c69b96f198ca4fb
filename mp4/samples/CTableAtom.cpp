#include "mp4/samples/CTableAtom.h"

CTableAtom::CTableAtom(CAtomBody& body, uint32_t fieldBytes) : CFullAtom(body)
{
    if (body.GetBodySize() >= kVersionAndFlagsBytes + fieldBytes)
        return;
    body.Rewind();
    m_aryCutBody = body.ReadRest();
    m_bCut = true;
}

uint64_t CTableAtom::RecomputeSize()
{
    if (GetIsWrittenAsRead())
    {
        m_nSize += m_aryCutBody.size();
        return CAtom::RecomputeSize();
    }
    m_nSize += GetTableBytes();
    return CFullAtom::RecomputeSize();
}

void CTableAtom::Put(CGeneralReader& out) const
{
    if (GetIsWrittenAsRead())
    {
        CAtom::Put(out);
        return out.PutString(m_aryCutBody);
    }
    CFullAtom::Put(out);
    PutTable(out);
}
