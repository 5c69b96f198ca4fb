/*
 * Holds the tables that give samples their chunks, sizes, durations and decoding starts, largely
 * as runs of equal values. Constructors read the fields in file order, PutTable writes them back
 * in that order, and GetTableBytes has to agree with what PutTable writes. Some const lookups move
 * a mutable cursor, so two threads can't query one table at the same time without a lock. Before
 * the chunk and sync tables are appended to, Verify must have set their link to the sample table,
 * whose counts shift the incoming numbers.
 */
#include "mp4/samples/SampleTables.h"

#include "mp4/samples/CSTBLAtom.h"

#include <algorithm>

CSTSCAtom::CSTSCAtom(CAtomBody& body) : CTableAtom(body, sizeof(uint32_t)), m_aryRuns(ReadCount(body, sizeof(Run)))
{
    // A braced list is evaluated from left to right, so the three reads follow the order of the
    // fields in the file. Arguments of an ordinary call would give no such guarantee.
    for (Run& run : m_aryRuns)
        run = {body.Read<uint32_t>(), body.Read<uint32_t>(), body.Read<uint32_t>()};
    for (size_t run = 0; run + 1 < m_aryRuns.size(); ++run)
        AddRunEnd(run);
}

void CSTSCAtom::AddRunEnd(size_t run)
{
    // The chunks before the next run's first, which counts from 1; a number below the run's own start takes none.
    const int64_t end = static_cast<int32_t>(m_aryRuns[run + 1].firstChunk - 1);
    // Keeps the ends strictly ascending, which the binary search in GetSamplesInChunk relies on.
    // If runs start at chunks 1 and 4, the first one ends at 3 and covers chunks 0 to 2. A
    // following run that starts at 0 gives an end of -1, which is left out.
    if (end > (m_aryRunEnds.empty() ? 0 : m_aryRunEnds.back().chunks))
        m_aryRunEnds.push_back({end, m_aryRuns[run].samplesPerChunk});
}

uint32_t CSTSCAtom::GetSamplesInChunk(uint32_t chunk) const
{
    if (m_aryRuns.empty())
        return 0;
    // Looks for the first end above the chunk: with an end of 3, chunk 2 still belongs to that run
    // and chunk 3 doesn't. What lies behind all ends belongs to the last run, which is open, so
    // even a chunk number that the track doesn't have gets an answer.
    const auto run = std::ranges::upper_bound(m_aryRunEnds, int64_t{chunk}, {}, &RunEnd::chunks);
    return run != m_aryRunEnds.end() ? run->samplesPerChunk : m_aryRuns.back().samplesPerChunk;
}

uint64_t CSTSCAtom::GetTableBytes() const
{
    return sizeof(uint32_t) + m_aryRuns.size() * sizeof(Run);
}

void CSTSCAtom::PutTable(CGeneralReader& out) const
{
    out.Put<uint32_t>(m_aryRuns.size());
    for (const Run& run : m_aryRuns)
    {
        out.Put(run.firstChunk);
        out.Put(run.samplesPerChunk);
        out.Put(run.descriptionIndex);
    }
}

void CSTSCAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "STSC Sample to Chunk entries: %zu\n", m_aryRuns.size());
    CFullAtom::Print(detail, indent + 1, file);
    uint32_t total = 0;
    for (const Run& run : m_aryRuns)
    {
        PrintText(indent + 1, file, "First chunk: %u, Samples/Chunk %u, Sample Desc. Index %u", run.firstChunk,
                  run.samplesPerChunk, run.descriptionIndex);
        total += run.samplesPerChunk;
        if (detail >= 2)
            std::fprintf(file, ", Total samples: %u", total);
        std::fputc('\n', file);
    }
}

void CSTSCAtom::Verify(const MediaDataList*, int)
{
    m_pSampleTable = dynamic_cast<CSTBLAtom*>(GetParent("stbl"_4cc));
}

void CSTSCAtom::AppendRoot(const CAtom* other)
{
    // Must be the count without the other track's chunks. With 5 chunks here, the other table's
    // first chunk 1 becomes 6.
    const uint32_t chunks = m_pSampleTable->NumberChunks();
    // Walks a copy, because push_back would invalidate the iteration if a table were appended to
    // itself.
    for (const Run& run : std::vector(Peer<CSTSCAtom>(other).m_aryRuns))
    {
        m_aryRuns.push_back({run.firstChunk + chunks, run.samplesPerChunk, run.descriptionIndex});
        // The run that was last until now was open; the start of the new one closes it.
        if (m_aryRuns.size() > 1)
            AddRunEnd(m_aryRuns.size() - 2);
    }
}

uint32_t CSTSCAtom::NumberSamples(uint32_t chunks) const
{
    uint32_t samples = 0;
    int64_t start = 0;
    for (size_t i = 0; i < m_aryRuns.size() && start < chunks; ++i)
    {
        const bool last = i + 1 == m_aryRuns.size();
        const int64_t next = last ? int64_t{chunks} : static_cast<int32_t>(m_aryRuns[i + 1].firstChunk - 1);
        // Limits a run to the chunks asked for and never goes back before the previous end, so
        // runs out of order add nothing. With 10 samples a chunk from chunk 1 and 5 from chunk 4,
        // asking for 5 chunks gives 3 * 10 + 2 * 5 = 40.
        const auto end = std::clamp<int64_t>(next, start, chunks);
        samples += static_cast<uint32_t>(end - start) * m_aryRuns[i].samplesPerChunk;
        start = end;
    }
    return samples;
}

void CSTSCAtom::GetChunkNumber(uint32_t sample, uint32_t& chunk, uint32_t& indexInChunk) const
{
    Lookup& at = m_LastLookup;
    // The cursor only moves forward, so a sample before the last one asked for starts again from
    // the first run.
    if (sample < at.sample)
        at = {};
    at.sample = sample;
    // Stops in front of the last run, which has no end to compare with and may yet get a
    // successor. With runs of 10 samples from chunk 1 and 5 from chunk 4, sample 32 passes the
    // first run's 30 samples and 3 chunks, and comes out as chunk 3, index 2.
    for (; at.run + 1 < m_aryRuns.size(); ++at.run)
    {
        const uint32_t chunks = m_aryRuns[at.run + 1].firstChunk - m_aryRuns[at.run].firstChunk;
        const uint32_t end = at.samplesBefore + m_aryRuns[at.run].samplesPerChunk * chunks;
        if (end > sample)
            break;
        at.samplesBefore = end;
        at.chunksBefore += chunks;
    }

    const uint32_t samplesPerChunk = m_aryRuns.empty() ? 0 : m_aryRuns[at.run].samplesPerChunk;
    // Covers an empty table as well as a run without samples, and keeps the division below from
    // dividing by zero.
    if (samplesPerChunk == 0)
        throw Exception(L"STSC: No chunk holds sample %u", sample);
    chunk = at.chunksBefore + (sample - at.samplesBefore) / samplesPerChunk;
    indexInChunk = (sample - at.samplesBefore) % samplesPerChunk;
}

void CSTSCAtom::AddChunk(uint32_t firstChunk, uint32_t samplesPerChunk, uint32_t descriptionIndex)
{
    // Only a change starts a new run. Chunks 1 and 2 with 10 samples and chunk 3 with 5 leave runs
    // that start at 1 and 3; the number of chunk 2 isn't stored.
    if (m_aryRuns.empty() || m_aryRuns.back().samplesPerChunk != samplesPerChunk ||
        m_aryRuns.back().descriptionIndex != descriptionIndex)
    {
        m_aryRuns.push_back({firstChunk, samplesPerChunk, descriptionIndex});
        if (m_aryRuns.size() > 1)
            AddRunEnd(m_aryRuns.size() - 2);
    }
}

CSTSZAtom::CSTSZAtom(CAtomBody& body)
    : CTableAtom(body, sizeof(m_nDefaultSize) + sizeof(m_nSampleCount)), m_nDefaultSize(ReadField<uint32_t>(body))
{
    // With a default size no entries follow the count, so an entry takes 0 bytes here and the list
    // stays empty.
    m_nSampleCount = ReadCount(body, m_nDefaultSize == 0 ? sizeof(uint32_t) : 0);
    if (m_nDefaultSize == 0)
        m_arySizes.resize(m_nSampleCount);
    body.ReadEach(m_arySizes);
}

uint64_t CSTSZAtom::GetTableBytes() const
{
    return sizeof(m_nDefaultSize) + sizeof(m_nSampleCount) + m_arySizes.size() * sizeof(uint32_t);
}

void CSTSZAtom::PutTable(CGeneralReader& out) const
{
    out.Put(m_nDefaultSize);
    out.Put(m_nSampleCount);
    out.PutEach(m_arySizes);
}

void CSTSZAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "STSZ\n");
    CFullAtom::Print(detail, indent + 1, file);
    if (m_nDefaultSize != 0)
        return PrintText(indent + 2, file, "%u samples of default size %u\n", m_nSampleCount, m_nDefaultSize);
    PrintText(indent + 2, file, "%u samples of varying size\n", m_nSampleCount);
    for (size_t i = 0; i < m_arySizes.size(); ++i)
        PrintText(indent + 2, file, "%zu: size %u\n", i, m_arySizes[i]);
}

void CSTSZAtom::AppendRoot(const CAtom* other)
{
    const auto& peer = Peer<CSTSZAtom>(other);
    // Checked before anything is changed, so a mismatch leaves this table as it was. Two tables
    // that both list their sizes have 0 here and pass.
    if (m_nDefaultSize != peer.m_nDefaultSize)
        throw Exception(L"STSZ Sample Size is different");
    m_nSampleCount += peer.m_nSampleCount;
    for (const uint32_t size : std::vector(peer.m_arySizes))
        m_arySizes.push_back(size);
}

uint32_t CSTSZAtom::GetSampleSize(uint32_t sample) const
{
    if (sample >= m_nSampleCount)
        return kNoSize;
    return m_nDefaultSize != 0 ? m_nDefaultSize : m_arySizes[sample];
}

uint64_t CSTSZAtom::GetTotalSize(uint32_t first, uint32_t end) const
{
    // Widened before the multiplication, so that the product is not cut to 32 bits.
    if (m_nDefaultSize != 0)
        return uint64_t{end - first} * m_nDefaultSize;
    // A range that keeps its start and grows, as when walking through the samples of a chunk, only
    // adds the new sizes: after [8, 10), asking for [8, 11) reads one entry. The kept sum stays
    // valid because listed sizes are never changed, only added to.
    if (first != m_LastTotal.first || end < m_LastTotal.end)
        m_LastTotal = {first, first, 0};
    while (m_LastTotal.end < end)
        m_LastTotal.bytes += m_arySizes[m_LastTotal.end++];
    return m_LastTotal.bytes;
}

// Samples of no bytes are listed even where the table held none: a default size of 0 stands for a list, and a table
// that gave a count of them without it would not read again.
void CSTSZAtom::AddSamples(uint32_t size, uint32_t count)
{
    if (m_nSampleCount == 0 && m_nDefaultSize == 0)
        m_nDefaultSize = size;
    // The first different size turns the single value into a list. After 3 samples of size 4, one
    // of size 6 gives 4, 4, 4, 6 and a default size of 0. The old count is needed here, so it is
    // raised only at the end.
    if (m_nDefaultSize != 0 && m_nDefaultSize != size)
        m_arySizes.assign(m_nSampleCount, std::exchange(m_nDefaultSize, 0));
    if (m_nDefaultSize == 0)
        m_arySizes.insert(m_arySizes.end(), count, size);
    m_nSampleCount += count;
}

CSTTSAtom::CSTTSAtom(CAtomBody& body) : CTableAtom(body, sizeof(uint32_t)), m_aryRuns(ReadCount(body, sizeof(Run)))
{
    for (Run& run : m_aryRuns)
        run = {body.Read<uint32_t>(), body.Read<uint32_t>()};
}

uint64_t CSTTSAtom::GetTableBytes() const
{
    return sizeof(uint32_t) + m_aryRuns.size() * sizeof(Run);
}

void CSTTSAtom::PutTable(CGeneralReader& out) const
{
    out.Put<uint32_t>(m_aryRuns.size());
    for (const Run& run : m_aryRuns)
    {
        out.Put(run.sampleCount);
        out.Put(run.delta);
    }
}

void CSTTSAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "STTS Time To Sample entries: %zu\n", m_aryRuns.size());
    CFullAtom::Print(detail, indent + 1, file);
    for (size_t i = 0; detail >= 1 && i < m_aryRuns.size(); ++i)
        PrintText(indent + 1, file, "%zu: %u samples @ %u delta\n", i, m_aryRuns[i].sampleCount, m_aryRuns[i].delta);
}

void CSTTSAtom::AppendRoot(const CAtom* other)
{
    // Runs aren't merged where the tables meet, even if the durations are equal; lookups and sums
    // come out the same.
    for (const Run& run : std::vector(Peer<CSTTSAtom>(other).m_aryRuns))
        m_aryRuns.push_back(run);
}

uint32_t CSTTSAtom::GetNumberSamples() const
{
    uint32_t samples = 0;
    for (const Run& run : m_aryRuns)
        samples += run.sampleCount;
    return samples;
}

uint32_t CSTTSAtom::GetSampleElements(uint32_t sample) const
{
    if (m_aryRuns.empty())
        return kNoDuration;

    Lookup& at = m_LastLookup;
    if (sample < at.samplesBefore)
        at = {};
    // With runs of 2 samples at 100 and 3 at 50, sample 3 passes the first run and gets 50, while
    // sample 5 is beyond the last. The sum is taken in 64 bits, so a huge run count can't wrap it.
    while (sample >= at.samplesBefore + m_aryRuns[at.run].sampleCount)
    {
        // The last run may still grow, so the lookup stays in front of it.
        if (at.run + 1 == m_aryRuns.size())
            return kNoDuration;
        at.samplesBefore += m_aryRuns[at.run++].sampleCount;
    }
    return m_aryRuns[at.run].delta;
}

uint64_t CSTTSAtom::GetDuration() const
{
    uint64_t duration = 0;
    for (const Run& run : m_aryRuns)
        duration += uint64_t{run.sampleCount} * run.delta;
    return duration;
}

void CSTTSAtom::AddSample(uint32_t delta)
{
    // A new run starts with no samples because the line below counts the sample for both cases.
    if (m_aryRuns.empty() || m_aryRuns.back().delta != delta)
        m_aryRuns.push_back({0, delta});
    ++m_aryRuns.back().sampleCount;
}

CSTSSAtom::CSTSSAtom(CAtomBody& body)
    : CTableAtom(body, sizeof(uint32_t)), m_arySamples(ReadCount(body, sizeof(uint32_t)))
{
    body.ReadEach(m_arySamples);
}

uint64_t CSTSSAtom::GetTableBytes() const
{
    return sizeof(uint32_t) + m_arySamples.size() * sizeof(uint32_t);
}

void CSTSSAtom::PutTable(CGeneralReader& out) const
{
    out.Put<uint32_t>(m_arySamples.size());
    out.PutEach(m_arySamples);
}

void CSTSSAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "STSS (%zu samples)\n", m_arySamples.size());
    CFullAtom::Print(detail, indent + 1, file);
    for (size_t i = 0; i < m_arySamples.size(); ++i)
        PrintText(indent + 1, file, "%zu: %u\n", i, m_arySamples[i]);
}

void CSTSSAtom::Verify(const MediaDataList*, int)
{
    m_pSampleTable = dynamic_cast<CSTBLAtom*>(GetParent("stbl"_4cc));
}

void CSTSSAtom::AppendRoot(const CAtom* other)
{
    // Must be the count without the other track's samples. As entries count from 1, the other
    // table's sample 1 becomes 101 behind 100 samples.
    const uint32_t samples = m_pSampleTable->NumberSamples();
    for (const uint32_t sample : std::vector(Peer<CSTSSAtom>(other).m_arySamples))
        m_arySamples.push_back(sample + samples);
}
