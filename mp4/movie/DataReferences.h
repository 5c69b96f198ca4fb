#pragma once

#include "mp4/base/CContainerAtom.h"

// "url " or "urn ": one place that holds media data.
class CDataEntryAtom : public CFullAtom
{
public:
    static constexpr uint32_t kFlagInThisFile = 1;

    explicit CDataEntryAtom(CAtomBody& body);
    // An entry for this file.
    CDataEntryAtom(uint32_t type, CAtom* parent) : CFullAtom(type, parent, /*version=*/0, kFlagInThisFile) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom* other) override;

    // True when name and location are empty, or zeros.
    bool GetNamesNothing() const;

private:
    // Each with its terminator, if it has one. Only a "urn " has a name.
    ByteVector m_aryName;
    ByteVector m_aryLocation;
};

// "dref": the places that hold a track's media data.
class CDREFAtom : public CFullAtom
{
public:
    explicit CDREFAtom(CAtomBody& body);
    explicit CDREFAtom(CAtom* parent) : CFullAtom("dref"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom*) override {}

    // Null is ignored.
    void AddDataEntry(std::unique_ptr<CDataEntryAtom> entry);
    // True when there are entries and each names another file.
    bool GetIsDataElsewhere() const;

private:
    uint32_t m_nEntryCount = 0;
};

using CDINFAtom = CLabelledAtom<"DINF">;
