#pragma once

#include "mp4/metadata/TagItemBases.h"

// An item without a class of its own, mostly one whose type is the number of a key, counted from 1.
// Its value is converted by its data type. A picture travels as the path of a file, as with CImageItem.
class MetadataItemAtom : public CTagAtomBase
{
public:
    using CTagAtomBase::CTagAtomBase;
    using CTagAtomBase::Set;

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }

    bool Get(KXString& value) const override;
    // Stores into the "data" child with this type and locale, which is made when missing, and removes any other of
    // that kind. Only version 0 is known.
    // False changes nothing.
    bool Set(const KXString& value, uint8_t version, uint32_t dataType, uint16_t country, uint16_t language);

protected:
    void PrintLabel(FILE* file) const override { std::fprintf(file, "MetadataItem %d", m_nType); }
};
