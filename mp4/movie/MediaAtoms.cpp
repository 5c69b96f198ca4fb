#include "mp4/movie/MediaAtoms.h"

#include <cinttypes>

namespace
{

constexpr uint32_t kHandlerFieldBytes = 20;

} // namespace

CHDLRAtom::CHDLRAtom(CAtomBody& body) : CFullAtom(body)
{
    if (body.GetSizeLeft() < kHandlerFieldBytes)
    {
        m_aryRawBody = body.ReadRest();
        m_bRaw = true;
        return;
    }
    m_nComponentType = body.Read<uint32_t>();
    m_nHandlerType = body.Read<uint32_t>();
    body.ReadEach(m_aryReserved);
    m_aryName = body.ReadRest();
}

CHDLRAtom::CHDLRAtom(uint32_t handlerType, CAtom* parent)
    : CFullAtom("hdlr"_4cc, parent), m_nHandlerType(handlerType), m_aryName{0, 0}
{}

uint64_t CHDLRAtom::RecomputeSize()
{
    m_nSize += m_bRaw ? m_aryRawBody.size() : kHandlerFieldBytes + m_aryName.size();
    return CFullAtom::RecomputeSize();
}

void CHDLRAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    if (m_bRaw)
        return out.PutString(m_aryRawBody);
    out.Put(m_nComponentType);
    out.Put(m_nHandlerType);
    out.PutString(m_aryReserved);
    out.PutString(m_aryName);
}

void CHDLRAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "HDLR handler type %u Name ", m_nHandlerType);
    PrintCharacters(file, m_aryName);
    std::fputc('\n', file);
    CContainerAtom::Print(detail, indent + 1, file);
}

void CHDLRAtom::AppendRoot(const CAtom* other)
{
    if (m_nHandlerType != Peer<CHDLRAtom>(other).m_nHandlerType)
        throw Exception(L"HDLR: Handler types are different");
}

CSTBLAtom* CMINFAtom::Verify(const MediaDataList* mediaData, int level, CSTBLAtom** sampleTable)
{
    m_pSampleTable = OneChild<CSTBLAtom>("stbl"_4cc);
    // Offsets into another file must not move with this file's data, even where they seem to lie in it.
    m_pSampleTable->Verify(GetIsDataElsewhere() ? nullptr : mediaData, level);
    if (sampleTable)
        *sampleTable = m_pSampleTable;
    return m_pSampleTable;
}

bool CMINFAtom::GetIsDataElsewhere() const
{
    const auto* information = FindChild<CContainerAtom>("dinf"_4cc);
    const auto* references = information ? information->FindChild<CDREFAtom>("dref"_4cc) : nullptr;
    return references && references->GetIsDataElsewhere();
}

CSTBLAtom* CMDIAAtom::Verify(const MediaDataList* mediaData, int level, CSTBLAtom** sampleTable)
{
    m_pHeader = OneChild<CMDHDAtom>("mdhd"_4cc);
    m_pInformation = OneChild<CMINFAtom>("minf"_4cc);
    return m_pInformation->Verify(mediaData, level, sampleTable);
}

MEDIA_TYPES CMDIAAtom::MediaType() const
{
    const auto* handler = FindChild<CHDLRAtom>("hdlr"_4cc);
    switch (handler ? handler->GetHandlerType() : 0)
    {
    case "soun"_4cc:
        return MEDIA_TYPE_AUDIO;
    case "vide"_4cc:
        return MEDIA_TYPE_VIDEO;
    default:
        return m_pInformation->MediaType();
    }
}

void CMDIAAtom::PrintLabel(FILE* file) const
{
    std::fputs("MDIA", file);
    if (!m_pHeader || !m_pInformation)
        return;
    const uint64_t duration = m_pInformation->GetDuration();
    const uint32_t timescale = m_pHeader->GetTimescale();
    std::fprintf(file, " duration %" PRIu64 ", timescale %u, time %f", duration, timescale,
                 static_cast<double>(duration) / timescale);
}
