/*
 * Reads and writes the fixed fields that sample entries have in front of their child atoms. The
 * base class handles the part common to all entries, then hint and video entries add their own
 * fields behind it. Constructor, RecomputeSize and Put of a class must agree on the same fields in
 * the same order, or the written atom no longer matches its size. Children come last, so a class
 * with fields of its own tells the base to leave them alone.
 */
#include "mp4/descriptions/SampleEntries.h"

namespace
{

// Two versions of 2 bytes and a packet size of 4.
constexpr uint32_t kHintFieldBytes = 8;
// 16 predefined bytes, 4 for width and height, 8 for the resolutions, 4 reserved, 2 for the frame
// count, 32 for the compressor name and 2 each for depth and color table.
constexpr uint32_t kVideoFieldBytes = 70;

} // namespace

CSampleEntryAtom::CSampleEntryAtom(CAtomBody& body, bool hasChildren)
    : CContainerAtom(body), m_bHasChildren(hasChildren)
{
    body.ReadEach(m_aryReserved);
    m_nDataReferenceIndex = body.Read<uint16_t>();
    // For a derived class the body now stands at its first own field, and reading children here
    // would take those fields for atoms.
    if (m_bHasChildren)
        ReadChildren(body);
}

uint64_t CSampleEntryAtom::RecomputeSize()
{
    m_nSize += m_aryReserved.size() + sizeof(m_nDataReferenceIndex);
    return CContainerAtom::RecomputeSize();
}

void CSampleEntryAtom::Put(CGeneralReader& out) const
{
    CContainerAtom::Put(out);
    out.PutString(m_aryReserved);
    out.Put(m_nDataReferenceIndex);
    // Mirrors the constructor: a derived class writes its fields first and then calls PutChildren
    // itself.
    if (m_bHasChildren)
        PutChildren(out);
}

CRTPAtom::CRTPAtom(CAtomBody& body) : CSampleEntryAtom(body, /*hasChildren=*/false)
{
    m_nHintTrackVersion = body.Read<uint16_t>();
    m_nHighestCompatibleVersion = body.Read<uint16_t>();
    m_nMaxPacketSize = body.Read<uint32_t>();
    // Whatever follows the fixed fields is kept as bytes, including any atoms, so a hint entry
    // read from a file gets no children here.
    m_aryAdditionalData = body.ReadRest();
}

uint64_t CRTPAtom::RecomputeSize()
{
    m_nSize += kHintFieldBytes + m_aryAdditionalData.size();
    return CSampleEntryAtom::RecomputeSize();
}

void CRTPAtom::Put(CGeneralReader& out) const
{
    CSampleEntryAtom::Put(out);
    out.Put(m_nHintTrackVersion);
    out.Put(m_nHighestCompatibleVersion);
    out.Put(m_nMaxPacketSize);
    out.PutString(m_aryAdditionalData);
}

void CRTPAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "RTP hint version %u, compatible revision %u\n", m_nHintTrackVersion,
              m_nHighestCompatibleVersion);
    CContainerAtom::Print(detail, indent + 1, file);
}

CVIDEAtom::CVIDEAtom(CAtomBody& body) : CSampleEntryAtom(body, /*hasChildren=*/false)
{
    body.ReadEach(m_aryPredefined);
    m_Encoding.width = body.Read<uint16_t>();
    m_Encoding.height = body.Read<uint16_t>();
    m_Encoding.horizontalResolution = body.Read<uint32_t>();
    m_Encoding.verticalResolution = body.Read<uint32_t>();
    body.ReadEach(m_aryReserved);
    m_Encoding.frameCount = body.Read<uint16_t>();
    body.ReadEach(m_aryCompressorName);
    m_Encoding.depth = body.Read<uint16_t>();
    m_nColorTableID = body.Read<uint16_t>();
    // Only at this point does the body stand behind the 70 bytes of video fields, where child
    // atoms can begin.
    ReadChildren(body);
    ReadTrailingBytes(body);
}

uint64_t CVIDEAtom::RecomputeSize()
{
    m_nSize += kVideoFieldBytes;
    return CSampleEntryAtom::RecomputeSize();
}

void CVIDEAtom::Put(CGeneralReader& out) const
{
    CSampleEntryAtom::Put(out);
    out.PutString(m_aryPredefined);
    out.Put(m_Encoding.width);
    out.Put(m_Encoding.height);
    out.Put(m_Encoding.horizontalResolution);
    out.Put(m_Encoding.verticalResolution);
    out.PutString(m_aryReserved);
    out.Put(m_Encoding.frameCount);
    out.PutString(m_aryCompressorName);
    out.Put(m_Encoding.depth);
    out.Put(m_nColorTableID);
    PutChildren(out);
}

void CVIDEAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "VIDE Height %u, Width: %u, Hor. Res. %u, Ver Res %u\n", m_Encoding.height,
              m_Encoding.width, m_Encoding.horizontalResolution, m_Encoding.verticalResolution);
    PrintText(indent + 1, file, "Frame count %u, Depth: %u, Compressor: ", m_Encoding.frameCount, m_Encoding.depth);
    // The name is a fixed field of 32 bytes that need not end in a zero, so it cannot go through
    // %s.
    PrintCharacters(file, m_aryCompressorName);
    std::fprintf(file, ", Unknown: %x\n", m_nColorTableID);
    CContainerAtom::Print(detail, indent + 1, file);
}

void CVIDEAtom::AppendRoot(const CAtom* other)
{
    if (m_nType != other->GetType())
        throw Exception(L"VIDEAtom: different types");
    // Compressor name, color table and data reference index are not part of the comparison, so
    // entries that differ only in these still merge.
    if (m_Encoding != Peer<CVIDEAtom>(other).m_Encoding)
        throw Exception(L"VIDEAtom: Different encodings");
}
