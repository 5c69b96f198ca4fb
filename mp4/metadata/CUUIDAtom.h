#pragma once

#include "mp4/base/CAtom.h"

#include <array>

// "uuid": a payload whose kind is named by 16 bytes.
class CUUIDAtom : public CAtom
{
public:
    using ExtendedType = std::array<uint8_t, 16>;

    static constexpr ExtendedType kUITSPayload = {0x99, 0x45, 0x4E, 0x27, 0x96, 0x3A, 0x4B, 0x56,
                                                  0x8E, 0x76, 0x1D, 0xB6, 0x8C, 0x89, 0x9C, 0xD4};

    explicit CUUIDAtom(CAtomBody& body);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;

    const ExtendedType& GetExtendedType() const { return m_aryExtendedType; }
    // Both are false when they give nothing. The text's encoding is detected.
    bool Get(KXString& text) const;
    bool Get(uint8_t* bytes, uint32_t maximum) const;
    // Both pad the payload to an even length. Text is stored as UTF-8.
    bool Set(const KXString& text);
    bool Set(const uint8_t* bytes, uint32_t count);

private:
    ExtendedType m_aryExtendedType;
    ByteVector m_aryPayload;
};
