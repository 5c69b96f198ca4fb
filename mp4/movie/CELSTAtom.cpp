/*
 * Reads, writes, prints and merges a track's edit list. The version sets the width of both times
 * in an entry, and reading, sizing and writing must all agree on it. A merge adds durations and
 * may raise the version, so sizes have to be recomputed between a merge and Put.
 */
#include "mp4/movie/CELSTAtom.h"

#include <cinttypes>

// The base class reads the version first, because the entry size depends on it: 12 bytes in
// version 0, 20 with 64-bit times.
CELSTAtom::CELSTAtom(CAtomBody& body) : CFullAtom(body), m_aryEdits(body.ReadCount(GetEditBytes()))
{
    for (Edit& edit : m_aryEdits)
    {
        edit.duration = ReadTime(body);
        // Read as signed, so that a 32-bit FFFFFFFF widens to -1, a pause, and not to 4294967295.
        edit.mediaTime = m_nVersion == 0 ? body.Read<int32_t>() : body.Read<int64_t>();
        edit.rateInteger = body.Read<uint16_t>();
        edit.rateFraction = body.Read<uint16_t>();
    }
}

uint64_t CELSTAtom::RecomputeSize()
{
    m_nSize += sizeof(uint32_t) + m_aryEdits.size() * GetEditBytes();
    return CFullAtom::RecomputeSize();
}

void CELSTAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    out.Put<uint32_t>(m_aryEdits.size());
    for (const Edit& edit : m_aryEdits)
    {
        PutTime(out, edit.duration);
        PutTime(out, edit.mediaTime);
        out.Put(edit.rateInteger);
        out.Put(edit.rateFraction);
    }
}

void CELSTAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "ELST\n");
    uint64_t total = 0;
    for (size_t i = 0; i < m_aryEdits.size(); ++i)
    {
        const Edit& edit = m_aryEdits[i];
        PrintText(indent + 1, file, "%zu: Duration %" PRIu64 ", Time %" PRId64 ", Media rate %u %u\n", i, edit.duration,
                  edit.mediaTime, edit.rateInteger, edit.rateFraction);
        total += edit.duration;
    }
    PrintText(indent + 1, file, "Track Duration (sum of all edits) %" PRIu64 "\n", total);
    CFullAtom::Print(detail, indent + 2, file);
}

void CELSTAtom::AppendRoot(const CAtom* other)
{
    const auto& peer = Peer<CELSTAtom>(other);
    if (m_aryEdits.size() != 1 || peer.m_aryEdits.size() != 1)
        throw Exception(L"Cannot merge ELST boxes with multiple entries");

    Edit& ours = m_aryEdits.front();
    const Edit& theirs = peer.m_aryEdits.front();
    if (!ours.GetIsPlain() || !theirs.GetIsPlain())
        throw Exception(L"ELST boxes are too complex to merge.\r\nMedia Time (should be 0): %I64u %I64u\r\n"
                        L"Media Rate Int (should be 1): %u %u\r\nMedia Rate Frac (should be 0): %u %u",
                        ours.mediaTime, theirs.mediaTime, ours.rateInteger, theirs.rateInteger, ours.rateFraction,
                        theirs.rateFraction);
    ours.duration += theirs.duration;
    // Version 0 has 32 bits for a duration. Merging 3000000000 with 2000000000 gives 5000000000,
    // which would be cut on writing, so the list moves to 64-bit times.
    if (m_nVersion == 0 && ours.duration > UINT32_MAX)
        m_nVersion = 1;
}
