#pragma once

#include "mp4/base/CContainerAtom.h"

// "cprt" in a "udta": a notice in one language.
class CCopyrightAtom : public CFullAtom
{
public:
    explicit CCopyrightAtom(CAtomBody& body);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;

    bool Get(KXString& text) const;
    // False, with nothing changed, for the present notice in any case.
    bool Set(const KXString& text);

private:
    uint16_t m_nLanguage = 0;
    // A notice too short for its language is written back without one, so that its bytes do not move, until it is set.
    bool m_bLanguageRead = false;
    ByteVector m_aryNotice;
};
