#pragma once

#include "mp4/base/CAtom.h"

// "ftyp": the formats that the file claims to follow.
class CFTYPAtom : public CAtom
{
public:
    explicit CFTYPAtom(CAtomBody& body);
    explicit CFTYPAtom(CAtom* parent) : CAtom("ftyp"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    // Only warns of differences, on standard error.
    void Append(const CAtom* other) override;

    uint32_t GetMajorBrand() const { return m_nMajorBrand; }
    // A brand that is not among the compatible ones becomes the first of them.
    void SetMajorBrand(uint32_t brand);

private:
    uint32_t m_nMajorBrand = "mp42"_4cc;
    uint32_t m_nMinorVersion = 0;
    KXNumberArray<uint32_t> m_aryCompatibleBrands = {"mp42"_4cc, "isom"_4cc, 0};
};
