/*
 * Represents media data as a list of stream ranges, which Put copies out in order. Merging adds
 * the other atom's ranges without touching their bytes, so its streams are needed until then too.
 */
#include "mp4/movie/CMDATAtom.h"

CMDATAtom::CMDATAtom(CAtomBody& body)
    : CAtom(body), m_nTotalSize(body.GetSizeLeft()), m_nStart(body.GetReader().GetPosition())
{
    body.SkipRest();
    // The end is where the skip really stopped, while m_nTotalSize keeps the declared size.
    m_arySegments.Add({&body.GetReader(), m_nStart, body.GetReader().GetPosition()});
}

CMDATAtom::CMDATAtom(CGeneralReader& output, CAtom* parent) : CAtom("mdat"_4cc, parent), m_nStart(output.GetPosition())
{
    m_arySegments.Add({&output, m_nStart, m_nStart});
}

uint64_t CMDATAtom::RecomputeSize()
{
    m_nSize += m_nTotalSize;
    return CAtom::RecomputeSize();
}

void CMDATAtom::Put(CGeneralReader& out) const
{
    CAtom::Put(out);
    for (const Segment& segment : m_arySegments)
        out.WriteFromFile(segment.source, segment.start, segment.end);
}

void CMDATAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "MDAT %d files\n", m_arySegments.GetCount());
    CAtom::Print(detail, indent + 1, file);
}

void CMDATAtom::Append(const CAtom* other)
{
    const auto& peer = Peer<CMDATAtom>(other);
    m_arySegments.Append(peer.m_arySegments);
    m_nTotalSize += peer.m_nTotalSize;
}

void CMDATAtom::Extend(uint64_t bytes)
{
    // Only the last range grows; after Append that is one of the other atom's.
    m_arySegments.GetLast().end += bytes;
    m_nTotalSize += bytes;
}
