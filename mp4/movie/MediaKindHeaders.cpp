#include "mp4/movie/MediaKindHeaders.h"

namespace
{

constexpr uint32_t kSoundFieldBytes = 4;
constexpr uint32_t kVideoFieldBytes = 8;
constexpr uint32_t kHintFieldBytes = 16;

} // namespace

CSMHDAtom::CSMHDAtom(CAtomBody& body) : CFullAtom(body), m_nBalance(body.Read<uint16_t>())
{
    body.ReadEach(m_aryReserved);
}

uint64_t CSMHDAtom::RecomputeSize()
{
    m_nSize += kSoundFieldBytes;
    return CFullAtom::RecomputeSize();
}

void CSMHDAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    out.Put(m_nBalance);
    out.PutString(m_aryReserved);
}

void CSMHDAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "SMHD balance %u\n", m_nBalance);
    CFullAtom::Print(detail, indent, file);
}

CVMHDAtom::CVMHDAtom(CAtomBody& body) : CFullAtom(body), m_nGraphicsMode(body.Read<uint16_t>())
{
    body.ReadEach(m_aryOperationColor);
}

uint64_t CVMHDAtom::RecomputeSize()
{
    m_nSize += kVideoFieldBytes;
    return CFullAtom::RecomputeSize();
}

void CVMHDAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    out.Put(m_nGraphicsMode);
    out.PutEach(m_aryOperationColor);
}

void CVMHDAtom::Print(int detail, int indent, FILE* file) const
{
    const auto [red, green, blue] = m_aryOperationColor;
    PrintText(indent, file, "VMHD, mode %u, opcolor %d %d %d \n", m_nGraphicsMode, red, green, blue);
    CFullAtom::Print(detail, indent + 1, file);
}

void CVMHDAtom::AppendRoot(const CAtom* other)
{
    const auto& peer = Peer<CVMHDAtom>(other);
    if (m_nGraphicsMode != peer.m_nGraphicsMode || m_aryOperationColor != peer.m_aryOperationColor)
        throw Exception(L"VMHD Atom has different data");
}

CHMHDAtom::CHMHDAtom(CAtomBody& body) : CFullAtom(body)
{
    m_nMaxPDUSize = body.Read<uint16_t>();
    m_nAveragePDUSize = body.Read<uint16_t>();
    m_nMaxBitrate = body.Read<uint32_t>();
    m_nAverageBitrate = body.Read<uint32_t>();
    body.ReadEach(m_aryReserved);
}

uint64_t CHMHDAtom::RecomputeSize()
{
    m_nSize += kHintFieldBytes;
    return CFullAtom::RecomputeSize();
}

void CHMHDAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    out.Put(m_nMaxPDUSize);
    out.Put(m_nAveragePDUSize);
    out.Put(m_nMaxBitrate);
    out.Put(m_nAverageBitrate);
    out.PutString(m_aryReserved);
}

void CHMHDAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "HMHD: Max PDU %u, Avg PDU %u, Max bitrate %u, Avg bitrate %u\n", m_nMaxPDUSize,
              m_nAveragePDUSize, m_nMaxBitrate, m_nAverageBitrate);
    CFullAtom::Print(detail, indent + 1, file);
}
