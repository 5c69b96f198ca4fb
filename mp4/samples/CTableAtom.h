#pragma once

#include "mp4/base/CContainerAtom.h"

// A full atom that holds a table. Some writers leave an empty table whose body ends before its count, as in the
// chapters of an audio book: that reads as an empty table, and is written back as it was for as long as it stays so.
class CTableAtom : public CFullAtom
{
public:
    uint64_t RecomputeSize() final;
    void Put(CGeneralReader& out) const final;

protected:
    // The fields in front of the entries take `fieldBytes` behind version and flags.
    CTableAtom(CAtomBody& body, uint32_t fieldBytes);
    CTableAtom(uint32_t type, CAtom* parent) : CFullAtom(type, parent) {}

    // A field in front of the entries, which is 0 in a table that ends before it.
    template <class T>
    T ReadField(CAtomBody& body)
    {
        return m_bCut ? T{} : body.Read<T>();
    }
    uint32_t ReadCount(CAtomBody& body, uint32_t entryBytes) { return m_bCut ? 0 : body.ReadCount(entryBytes); }

    virtual bool GetIsEmpty() const = 0;
    // Behind version and flags.
    virtual uint64_t GetTableBytes() const = 0;
    virtual void PutTable(CGeneralReader& out) const = 0;

private:
    bool GetIsWrittenAsRead() const { return m_bCut && GetIsEmpty(); }

    bool m_bCut = false;
    ByteVector m_aryCutBody;
};
