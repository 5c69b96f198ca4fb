#pragma once

#include "mp4/base/CContainerAtom.h"

// An atom whose body is kept byte for byte.
class COpaqueAtom : public CAtom
{
public:
    explicit COpaqueAtom(CAtomBody& body) : CAtom(body), m_aryData(body.ReadRest()) {}

    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;

    const ByteVector& GetData() const { return m_aryData; }

protected:
    void PrintData(const char* label, int detail, int indent, FILE* file) const;

private:
    ByteVector m_aryData;
};

// Padding, and every atom that has no class of its own. In a merge the first file's bytes stay.
class CFREEAtom : public COpaqueAtom
{
public:
    using COpaqueAtom::COpaqueAtom;

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Print(int detail, int indent, FILE* file) const override;
    void Append(const CAtom*) override {}
};

// A full atom whose body behind version and flags is kept byte for byte. In a merge the first file's bytes stay.
class COpaqueFullAtom : public CFullAtom
{
public:
    explicit COpaqueFullAtom(CAtomBody& body) : CFullAtom(body), m_aryPayload(body.ReadRest()) {}
    COpaqueFullAtom(uint32_t type, CAtom* parent) : CFullAtom(type, parent) {}

    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void AppendRoot(const CAtom*) override {}

    const ByteVector& GetPayload() const { return m_aryPayload; }

protected:
    ByteVector m_aryPayload;
};

// Bytes of a file that do not read as atoms, from where the walk of its atoms had to stop: a header that starts no
// atom, or an atom that the file cuts short. They are left in the file where it has them, and stay there when it is
// written.
class CUnparsedBytes final : public CAtom
{
public:
    CUnparsedBytes(CGeneralReader& source, uint64_t start, uint64_t end);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void Append(const CAtom*) override {}
    uint32_t GetHeaderSize() const override { return 0; }

    // Keeps only what lies in front of `end`, where an atom was found after all.
    void CutAt(uint64_t end);

private:
    CGeneralReader* m_pSource;
    uint64_t m_nEnd;
};
