#pragma once

#include "mp4/base/CContainerAtom.h"

#include <array>

// What every child of a "stsd" starts with, and the class of "mp4s".
class CSampleEntryAtom : public CContainerAtom
{
public:
    // A derived class has fields in front of its children, so it reads and writes them itself.
    explicit CSampleEntryAtom(CAtomBody& body, bool hasChildren = true);
    CSampleEntryAtom(uint32_t type, CAtom* parent) : CContainerAtom(type, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;

private:
    Reserved<6> m_aryReserved = {};
    uint16_t m_nDataReferenceIndex = 1;
    bool m_bHasChildren = false;
};

// "rtp ": a hint track's entry.
class CRTPAtom : public CSampleEntryAtom
{
public:
    explicit CRTPAtom(CAtomBody& body);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;

private:
    uint16_t m_nHintTrackVersion;
    uint16_t m_nHighestCompatibleVersion;
    uint32_t m_nMaxPacketSize;
    ByteVector m_aryAdditionalData;
};

// A video track's entry.
class CVIDEAtom : public CSampleEntryAtom
{
public:
    // Entries merge only when this is the same. Resolutions are 16.16 fixed point.
    struct Encoding
    {
        uint16_t width;
        uint16_t height;
        uint32_t horizontalResolution;
        uint32_t verticalResolution;
        uint16_t frameCount;
        uint16_t depth;

        bool operator==(const Encoding&) const = default;
    };

    explicit CVIDEAtom(CAtomBody& body);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom* other) override;

    const Encoding& GetEncoding() const { return m_Encoding; }

private:
    std::array<uint8_t, 16> m_aryPredefined;
    Encoding m_Encoding;
    Reserved<4> m_aryReserved;
    std::array<uint8_t, 32> m_aryCompressorName;
    uint16_t m_nColorTableID;
};
