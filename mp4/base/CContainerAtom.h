#pragma once

#include "mp4/base/CAtom.h"

// An atom that may have children, which it owns and keeps in file order. A derived class reads and writes them, behind
// its own fields.
class CContainerAtom : public CAtom
{
public:
    using CAtom::CAtom;
    CContainerAtom(const CContainerAtom& other);

    uint64_t RecomputeSize() override;
    void Print(int detail, int indent, FILE* file) const override;
    void ConvertToRelative() override;
    void ConvertToAbsolute() override;
    // Merges the atom's own fields, then the children type by type.
    void Append(const CAtom* other) override;
    // The three steps of a merge, which throw unless a class knows better: a child whose type either side has several
    // of, the atom's own fields, and a child whose type this side lacks.
    virtual void AppendMultiple(const CAtom* child);
    virtual void AppendRoot(const CAtom* other);
    virtual void AppendMissing(const CAtom* child);

    const KXOwnedPtrArray<CAtom>& GetChildren() const { return m_aryChildren; }
    // From a header that starts no atom to the end of the body.
    const ByteVector& GetTrailingBytes() const { return m_aryTrailingBytes; }
    // The child must have been made with this atom as its parent.
    template <class Atom>
    Atom* AddChild(std::unique_ptr<Atom> child)
    {
        m_nSize += child->GetSize();
        return m_aryChildren.Add(std::move(child));
    }

    // Those that the predicate picks, which sees each child once and in order.
    template <class Predicate>
    void RemoveChildren(Predicate predicate)
    {
        m_aryChildren.RemoveIf([&](CAtom* child) {
            const bool remove = predicate(static_cast<const CAtom*>(child));
            if (remove)
                m_nSize -= child->GetSize();
            return remove;
        });
    }

    // The child at `index` among those of the type, or null. Sets `index` to how many there are.
    CAtom* FindChild(uint32_t type, int& index) const;
    // The first child of the type. Null when there is none, or when it is of another class.
    template <class Atom = CAtom>
    Atom* FindChild(uint32_t type) const
    {
        int index = 0;
        return dynamic_cast<Atom*>(FindChild(type, index));
    }
    // Throws unless there is exactly one child of the type.
    template <class Atom>
    Atom* OneChild(uint32_t type) const
    {
        int count = 0;
        auto* child = dynamic_cast<Atom*>(FindChild(type, count));
        if (!child || count != 1)
            throw Exception(L"%s atom has wrong number of %s atoms", GetTypeString(), GetFourCCText(type));
        return child;
    }

protected:
    // Reads `count` children or, with 0, as many as there are. From a header that starts no atom on, all is kept as
    // trailing bytes.
    void ReadChildren(CAtomBody& body, uint32_t count = 0);
    // Keeps the rest of the body, which PutChildren writes back behind the children.
    void ReadTrailingBytes(CAtomBody& body);
    void PutChildren(CGeneralReader& out) const;

private:
    KXOwnedPtrArray<CAtom> m_aryChildren;
    ByteVector m_aryTrailingBytes;
};

// A container whose body is nothing but children.
class CPlainContainerAtom : public CContainerAtom
{
public:
    explicit CPlainContainerAtom(CAtomBody& body) : CContainerAtom(body) { ReadChildren(body); }
    CPlainContainerAtom(uint32_t type, CAtom* parent) : CContainerAtom(type, parent) {}

    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom*) override {}

protected:
    // The first line of the dump, without indent and line end.
    virtual void PrintLabel(FILE* file) const = 0;
};

template <size_t N>
struct AtomLabel
{
    constexpr AtomLabel(const char (&label)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = label[i];
    }

    char text[N] = {};
};

// A class of its own for a plain container that differs from its base only by its label.
template <AtomLabel Label, class Base = CPlainContainerAtom>
class CLabelledAtom final : public Base
{
public:
    using Base::Base;

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CAtom::CopyOf(*this, parent); }

protected:
    void PrintLabel(FILE* file) const override { std::fputs(Label.text, file); }
};

// An atom whose body starts with a version and 24 bits of flags.
class CFullAtom : public CContainerAtom
{
public:
    static constexpr uint32_t kVersionAndFlagsBytes = 4;

    // A body too short for the two reads as version and flags 0, and is written back as it was.
    explicit CFullAtom(CAtomBody& body);
    CFullAtom(uint32_t type, CAtom* parent, uint8_t version = 0, uint32_t flags = 0);

    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;

    uint8_t GetVersion() const { return m_nVersion; }
    uint32_t GetFlags() const { return m_nFlags; }

protected:
    // Times and durations have 32 bits in version 0, and 64 in every other.
    uint32_t GetTimeBytes() const { return m_nVersion == 0 ? sizeof(uint32_t) : sizeof(uint64_t); }
    uint64_t ReadTime(CAtomBody& body) const;
    void PutTime(CGeneralReader& out, uint64_t time) const;

    // Whether the body was too short for version and flags, so that the fields behind them were not there either.
    bool GetIsShort() const { return m_bShort; }
    // From now on the atom is written with version and flags, 0 where it had none.
    void MakeWhole()
    {
        m_bShort = false;
        m_aryShortBody.clear();
    }

    uint8_t m_nVersion = 0;
    uint32_t m_nFlags = 0;

private:
    bool m_bShort = false;
    ByteVector m_aryShortBody;
};
