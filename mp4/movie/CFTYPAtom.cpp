/*
 * Holds the major brand, minor version and compatible brands of a file, and reads and writes them
 * in that order. Both the size check and RecomputeSize count eight fixed bytes plus four for each
 * compatible brand. Merging leaves this atom as it is, while SetMajorBrand can lengthen the list,
 * after which the size must be recomputed before Put.
 */
#include "mp4/movie/CFTYPAtom.h"

namespace
{

constexpr uint64_t kBrandBytes = 4;
constexpr uint64_t kFixedBytes = 8;
constexpr uint64_t kMaxCompatibleBrands = 100;

} // namespace

CFTYPAtom::CFTYPAtom(CAtomBody& body) : CAtom(body)
{
    const uint64_t size = body.GetSizeLeft();
    // Counted in words of four bytes, two fixed and at most 100 brands, so the largest body
    // accepted is 408 bytes. Eight bytes alone are valid and give an empty list.
    if (size / kBrandBytes > kFixedBytes / kBrandBytes + kMaxCompatibleBrands)
        throw Exception(L"ftyp compatible brands out of range");
    if (size < kFixedBytes || size % kBrandBytes != 0)
        throw Exception(L"In FTYP, non zero size");

    m_nMajorBrand = body.Read<uint32_t>();
    m_nMinorVersion = body.Read<uint32_t>();
    // The two reads above have used up the fixed part: a body of 20 bytes leaves 12, which makes
    // three brands.
    m_aryCompatibleBrands.SetSize(static_cast<int>(body.GetSizeLeft() / kBrandBytes));
    body.ReadEach(m_aryCompatibleBrands);
}

uint64_t CFTYPAtom::RecomputeSize()
{
    m_nSize += kFixedBytes + kBrandBytes * m_aryCompatibleBrands.GetCount();
    return CAtom::RecomputeSize();
}

void CFTYPAtom::Put(CGeneralReader& out) const
{
    CAtom::Put(out);
    out.Put(m_nMajorBrand);
    out.Put(m_nMinorVersion);
    out.PutEach(m_aryCompatibleBrands);
}

void CFTYPAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "FTYP\n");
    CAtom::Print(detail, indent + 1, file);
    const std::string major = GetFourCCText(m_nMajorBrand);
    PrintText(indent + 2, file, "Major Brand: %c%c%c%c, Minor Version: %u\n", major[0], major[1], major[2], major[3],
              m_nMinorVersion);
    for (int i = 0; i < m_aryCompatibleBrands.GetCount(); ++i)
    {
        const std::string brand = GetFourCCText(m_aryCompatibleBrands[i]);
        PrintText(indent + 2, file, "Compatible brand %d: %c%c%c%c\n", i, brand[0], brand[1], brand[2], brand[3]);
    }
}

void CFTYPAtom::Append(const CAtom* other)
{
    // The compatible brands are neither compared nor merged.
    const auto& peer = Peer<CFTYPAtom>(other);
    if (m_nMajorBrand != peer.m_nMajorBrand)
        std::fprintf(stderr, "Warning: FTYP Major brands incompatible: %s and %s\n",
                     GetFourCCText(m_nMajorBrand).c_str(), GetFourCCText(peer.m_nMajorBrand).c_str());
    if (m_nMinorVersion != peer.m_nMinorVersion)
        std::fprintf(stderr, "Warning: FTYP minor versions incompatible: %u and %u\n", m_nMinorVersion,
                     peer.m_nMinorVersion);
}

void CFTYPAtom::SetMajorBrand(uint32_t brand)
{
    m_nMajorBrand = brand;
    // The former major brand stays in the list, and setting the same brand twice adds it once.
    if (!m_aryCompatibleBrands.Contains(brand))
        m_aryCompatibleBrands.InsertAt(0, brand);
}
