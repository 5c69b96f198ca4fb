#pragma once

#include "mp4/base/CAtom.h"

// What the payload of a "data" atom is. Numbers are big-endian.
enum TAG_DATA_TYPES : uint32_t
{
    TAG_DATA_RAW = 0,
    TAG_DATA_UTF8 = 1,
    TAG_DATA_UTF8_SORT = 4,
    TAG_DATA_JPEG = 13,
    TAG_DATA_PNG = 14,
    TAG_DATA_SIGNED = 21,
    TAG_DATA_UNSIGNED = 22,
    TAG_DATA_FLOAT32 = 23,
    TAG_DATA_FLOAT64 = 24,
    TAG_DATA_BMP = 27,
    TAG_DATA_INT8 = 65,
    TAG_DATA_INT16 = 66,
    TAG_DATA_INT32 = 67,
    TAG_DATA_INT64 = 74,
    TAG_DATA_UINT8 = 75,
    TAG_DATA_UINT16 = 76,
    TAG_DATA_UINT32 = 77,
    TAG_DATA_UINT64 = 78,
};

// "data": one value of a tag.
class CTagDataAtom : public CAtom
{
public:
    explicit CTagDataAtom(CAtomBody& body);
    CTagDataAtom(CAtom* parent, uint32_t dataType, uint16_t country = 0, uint16_t language = 0);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;

    uint8_t GetVersion() const { return m_nVersion; }
    uint32_t GetDataType() const { return m_nDataType; }
    void SetDataType(uint32_t dataType) { m_nDataType = dataType; }
    uint16_t GetCountry() const { return m_nCountry; }
    uint16_t GetLanguage() const { return m_nLanguage; }

    const ByteVector& GetPayload() const { return m_aryPayload; }
    void Set(ByteVector payload);
    // A payload that grows becomes all zeros; one that shrinks keeps its start.
    void SetDataLength(uint32_t length);
    // Overwrites bytes of the payload. Does nothing unless they all lie in it.
    void AppendData(uint32_t offset, std::span<const uint8_t> bytes);

private:
    uint8_t m_nVersion = 0;
    uint32_t m_nDataType;
    uint16_t m_nCountry;
    uint16_t m_nLanguage;
    ByteVector m_aryPayload;
};
