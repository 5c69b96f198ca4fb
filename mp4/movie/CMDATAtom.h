#pragma once

#include "mp4/base/CAtom.h"

// "mdat": the samples. They are never loaded: the atom names ranges of streams, which must stay open until it is put.
class CMDATAtom : public CAtom
{
public:
    explicit CMDATAtom(CAtomBody& body);
    // An empty atom whose data is going to be written to `output`, from its present position on.
    CMDATAtom(CGeneralReader& output, CAtom* parent);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void Append(const CAtom* other) override;

    // Where the data begins in the file that the chunk offsets refer to.
    uint64_t GetStart() const { return m_nStart; }
    void SetStart(uint64_t start) { m_nStart = start; }
    // Where the data began in the stream that it was read from, or is being written to.
    uint64_t GetSourceStart() const { return m_arySegments[0].start; }
    // As declared: a file that was cut short holds less.
    uint64_t GetTotalSize() const { return m_nTotalSize; }
    bool Contains(uint64_t offset) const { return offset >= m_nStart && offset - m_nStart < m_nTotalSize; }
    // Takes in the bytes that follow the last range in its stream.
    void Extend(uint64_t bytes);

private:
    struct Segment
    {
        CGeneralReader* source;
        uint64_t start;
        uint64_t end;
    };

    KXArray<Segment> m_arySegments;
    uint64_t m_nTotalSize = 0;
    uint64_t m_nStart;
};
