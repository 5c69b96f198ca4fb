/*
 * Links a track to its header, media, sample table and movie, and handles lists of referenced
 * track IDs. Verify sets the links and restarts the sample walk.
 */
#include "mp4/movie/CTRAKAtom.h"

#include "mp4/movie/CMOOVAtom.h"

std::unique_ptr<CAtom> CTRAKAtom::Copy(CAtom* parent) const
{
    auto copy = CopyOf(*this, parent);
    copy->Verify(nullptr, 0);
    // Must follow Verify, which sets the walk back to 0.
    copy->m_nSample = m_nSample;
    return copy;
}

void CTRAKAtom::Verify(const MediaDataList* mediaData, int level)
{
    m_pHeader = OneChild<CTKHDAtom>("tkhd"_4cc);
    m_pHeader->Verify(mediaData, level);
    m_pMedia = OneChild<CMDIAAtom>("mdia"_4cc);
    m_pSampleTable = m_pMedia->Verify(mediaData, level, nullptr);
    m_pMovie = GetParent("moov"_4cc);
    m_nSample = 0;
}

uint32_t CTRAKAtom::GetTimescale() const
{
    // The cast waits until the time scale is asked for, since the parent may still be under
    // construction during Verify. Without a movie the answer is 0.
    const auto* movie = dynamic_cast<const CMOOVAtom*>(m_pMovie.Get());
    return movie ? movie->GetTimescale() : 0;
}

CTrackReferenceTypeAtom::CTrackReferenceTypeAtom(CAtomBody& body) : CAtom(body)
{
    // One to three bytes at the end make no ID: a body of 10 bytes gives two.
    while (body.GetSizeLeft() >= sizeof(uint32_t))
        m_aryTrackIDs.push_back(body.Read<uint32_t>());
}

uint64_t CTrackReferenceTypeAtom::RecomputeSize()
{
    m_nSize += m_aryTrackIDs.size() * sizeof(uint32_t);
    return CAtom::RecomputeSize();
}

void CTrackReferenceTypeAtom::Put(CGeneralReader& out) const
{
    CAtom::Put(out);
    out.PutEach(m_aryTrackIDs);
}

void CTrackReferenceTypeAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "%s TrackReferenceTypeAtom\n", GetTypeString().c_str());
    for (size_t i = 0; i < m_aryTrackIDs.size(); ++i)
        PrintText(indent + 1, file, "%zu: %u\n", i, m_aryTrackIDs[i]);
    CAtom::Print(detail, indent + 1, file);
}

void CTrackReferenceTypeAtom::Append(const CAtom*)
{
    std::fprintf(stderr, "Warning skipping append of %s TrackReferenceTypeAtom\n", GetTypeString().c_str());
}
