#pragma once

#include "mp4/base/OpaqueAtoms.h"

// "udta". QuickTime ends it with four zero bytes, which are kept.
class CUdtaAtom : public CPlainContainerAtom
{
public:
    explicit CUdtaAtom(CAtomBody& body) : CPlainContainerAtom(body) { ReadTrailingBytes(body); }

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }

protected:
    void PrintLabel(FILE* file) const override { std::fputs("UDTA", file); }
};

// "meta" in the ISO form, with version and flags.
class CMetaAtom : public CFullAtom
{
public:
    explicit CMetaAtom(CAtomBody& body) : CFullAtom(body) { ReadChildren(body); }

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Put(CGeneralReader& out) const override
    {
        CFullAtom::Put(out);
        PutChildren(out);
    }
    void Print(int detail, int indent, FILE* file) const override
    {
        PrintText(indent, file, "META\n");
        CFullAtom::Print(detail, indent + 1, file);
    }
    void AppendRoot(const CAtom*) override {}
};

// "meta" in QuickTime's form, without them.
using QTMetaAtom = CLabelledAtom<"New META">;

// "ilst": the tags, an item each.
using CILSTAtom = CLabelledAtom<"ILST">;

// "----": a free-form tag, made of a "mean", a "name" and "data" atoms.
using C4DashesAtom = CLabelledAtom<"_4DASHES">;

template <AtomLabel Label>
class CFreeFormNameAtom final : public COpaqueAtom
{
public:
    using COpaqueAtom::COpaqueAtom;

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Print(int detail, int indent, FILE* file) const override { PrintData(Label.text, detail, indent, file); }
};

// "mean" and "name": the name space and the name of a free-form tag.
using CMeanAtom = CFreeFormNameAtom<"_MEAN">;
using C__NameAtom = CFreeFormNameAtom<"__NAME">;
