#pragma once

// The tables that say something of every sample. Samples and chunks count from 0 unless an operation says otherwise.
// A lookup goes on from the one before, so a walk in ascending order takes constant time a sample.

#include "mp4/samples/CTableAtom.h"

class CSTBLAtom;

// "stsc": how many samples each chunk holds.
class CSTSCAtom : public CTableAtom
{
public:
    explicit CSTSCAtom(CAtomBody& body);
    explicit CSTSCAtom(CAtom* parent) : CTableAtom("stsc"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Print(int detail, int indent, FILE* file) const override;
    void Verify(const MediaDataList* mediaData, int level) override;
    void AppendRoot(const CAtom* other) override;

    // One search among the runs, however many there are.
    uint32_t GetSamplesInChunk(uint32_t chunk) const;
    // In that many chunks from the first.
    uint32_t NumberSamples(uint32_t chunks) const;
    // Throws when the table has no chunk that could hold the sample.
    void GetChunkNumber(uint32_t sample, uint32_t& chunk, uint32_t& indexInChunk) const;
    // The first chunk and the description count from 1.
    void AddChunk(uint32_t firstChunk, uint32_t samplesPerChunk, uint32_t descriptionIndex);

protected:
    bool GetIsEmpty() const override { return m_aryRuns.empty(); }
    uint64_t GetTableBytes() const override;
    void PutTable(CGeneralReader& out) const override;

private:
    struct Run
    {
        uint32_t firstChunk;
        uint32_t samplesPerChunk;
        uint32_t descriptionIndex;
    };

    struct Lookup
    {
        uint32_t sample = 0;
        size_t run = 0;
        uint32_t samplesBefore = 0;
        uint32_t chunksBefore = 0;
    };

    // Where each run but the last ends, as a count of chunks, and its samples per chunk. A run that ends no later than
    // the one before it holds no chunk and has none. Not a table of every chunk: a damaged file may number its
    // chunks in the billions.
    struct RunEnd
    {
        int64_t chunks;
        uint32_t samplesPerChunk;
    };

    // Once the run behind it is there.
    void AddRunEnd(size_t run);

    std::vector<Run> m_aryRuns;
    std::vector<RunEnd> m_aryRunEnds;
    mutable Lookup m_LastLookup;
    CAtomLink<CSTBLAtom> m_pSampleTable;
};

// "stsz": the bytes of each sample.
class CSTSZAtom : public CTableAtom
{
public:
    static constexpr uint32_t kNoSize = UINT32_MAX;

    explicit CSTSZAtom(CAtomBody& body);
    explicit CSTSZAtom(CAtom* parent) : CTableAtom("stsz"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom* other) override;

    uint32_t GetSampleCount() const { return m_nSampleCount; }
    // kNoSize beyond the last sample.
    uint32_t GetSampleSize(uint32_t sample) const;
    // Of the samples [first, end), which must all exist.
    uint64_t GetTotalSize(uint32_t first, uint32_t end) const;
    // One size stands for all samples as long as they are equal.
    void AddSamples(uint32_t size, uint32_t count);

protected:
    bool GetIsEmpty() const override { return m_nSampleCount == 0 && m_nDefaultSize == 0; }
    uint64_t GetTableBytes() const override;
    void PutTable(CGeneralReader& out) const override;

private:
    struct Total
    {
        uint32_t first = 0;
        uint32_t end = 0;
        uint64_t bytes = 0;
    };

    uint32_t m_nDefaultSize = 0; // 0 when the sizes are listed.
    uint32_t m_nSampleCount = 0;
    std::vector<uint32_t> m_arySizes;
    mutable Total m_LastTotal;
};

// "stts": the duration of each sample, in the media's time scale.
class CSTTSAtom : public CTableAtom
{
public:
    static constexpr uint32_t kNoDuration = UINT32_MAX;

    explicit CSTTSAtom(CAtomBody& body);
    explicit CSTTSAtom(CAtom* parent) : CTableAtom("stts"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom* other) override;

    uint32_t GetNumberSamples() const;
    // The sample's duration; kNoDuration beyond the last sample.
    uint32_t GetSampleElements(uint32_t sample) const;
    uint64_t GetDuration() const;
    void AddSample(uint32_t delta);

protected:
    bool GetIsEmpty() const override { return m_aryRuns.empty(); }
    uint64_t GetTableBytes() const override;
    void PutTable(CGeneralReader& out) const override;

private:
    struct Run
    {
        uint32_t sampleCount;
        uint32_t delta;
    };

    struct Lookup
    {
        size_t run = 0;
        uint64_t samplesBefore = 0;
    };

    std::vector<Run> m_aryRuns;
    mutable Lookup m_LastLookup;
};

// "stss": the video samples, counted from 1, at which decoding can start.
class CSTSSAtom : public CTableAtom
{
public:
    explicit CSTSSAtom(CAtomBody& body);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Print(int detail, int indent, FILE* file) const override;
    void Verify(const MediaDataList* mediaData, int level) override;
    void AppendRoot(const CAtom* other) override;

    const std::vector<uint32_t>& GetSamples() const { return m_arySamples; }

protected:
    bool GetIsEmpty() const override { return m_arySamples.empty(); }
    uint64_t GetTableBytes() const override;
    void PutTable(CGeneralReader& out) const override;

private:
    std::vector<uint32_t> m_arySamples;
    CAtomLink<CSTBLAtom> m_pSampleTable;
};
