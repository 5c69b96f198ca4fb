#pragma once

// The first child of a "minf", whose type depends on the kind of track.

#include "mp4/base/CContainerAtom.h"

#include <array>

// "smhd": sound.
class CSMHDAtom : public CFullAtom
{
public:
    explicit CSMHDAtom(CAtomBody& body);
    explicit CSMHDAtom(CAtom* parent) : CFullAtom("smhd"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom*) override {}

private:
    uint16_t m_nBalance = 0;
    Reserved<2> m_aryReserved = {};
};

// "vmhd": video.
class CVMHDAtom : public CFullAtom
{
public:
    explicit CVMHDAtom(CAtomBody& body);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom* other) override;

private:
    uint16_t m_nGraphicsMode;
    std::array<uint16_t, 3> m_aryOperationColor;
};

// "hmhd": streaming hints.
class CHMHDAtom : public CFullAtom
{
public:
    explicit CHMHDAtom(CAtomBody& body);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;

private:
    uint16_t m_nMaxPDUSize;
    uint16_t m_nAveragePDUSize;
    uint32_t m_nMaxBitrate;
    uint32_t m_nAverageBitrate;
    Reserved<4> m_aryReserved;
};

// "nmhd": any other kind.
class CNMHDAtom : public CFullAtom
{
public:
    explicit CNMHDAtom(CAtomBody& body) : CFullAtom(body) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
};
