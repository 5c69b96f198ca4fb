/*
 * Reads, checks and writes a track's list of sample entries and derives the track's media type
 * from it. Verify sets both the type and the entry that decided it, and the typed getters merely
 * cast that entry, so Verify has to run before they are of use.
 */
#include "mp4/descriptions/CSTSDAtom.h"

#include "mp4/descriptions/SoundEntries.h"

namespace
{

MEDIA_TYPES GetMediaType(const CAtom* entry)
{
    if (dynamic_cast<const CSOUNAtom*>(entry))
        return MEDIA_TYPE_AUDIO;
    // "AVdn" is video, although it is read as an opaque atom.
    if (dynamic_cast<const CVIDEAtom*>(entry) || entry->GetType() == "AVdn"_4cc)
        return MEDIA_TYPE_VIDEO;
    // Hint entries end up here too, and Verify passes over them.
    return MEDIA_TYPE_OTHER;
}

} // namespace

CSTSDAtom::CSTSDAtom(CAtomBody& body) : CFullAtom(body), m_nEntryCount(body.Read<uint32_t>())
{
    ReadChildren(body);
}

uint64_t CSTSDAtom::RecomputeSize()
{
    m_nSize += sizeof(m_nEntryCount);
    return CFullAtom::RecomputeSize();
}

void CSTSDAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    out.Put(m_nEntryCount);
    PutChildren(out);
}

void CSTSDAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "STSD Type %c, # Children: %u\n", m_MediaType, m_nEntryCount);
    CFullAtom::Print(detail, indent + 1, file);
}

void CSTSDAtom::Verify(const MediaDataList*, int)
{
    // Starting afresh lets Verify run again after the children have changed.
    m_MediaType = MEDIA_TYPE_OTHER;
    m_pFirstEntry = nullptr;
    for (CAtom* entry : GetChildren())
    {
        const MEDIA_TYPES type = GetMediaType(entry);
        // With children of the types other, audio and audio, the first is skipped, the second
        // decides and the third changes nothing. A video entry behind them would reach the throw.
        if (type == MEDIA_TYPE_OTHER || type == m_MediaType)
            continue;
        if (m_MediaType != MEDIA_TYPE_OTHER)
            throw Exception(L"STSD atom has too many content children of conflicting types");
        m_MediaType = type;
        m_pFirstEntry = entry;
    }
}

void CSTSDAtom::AppendRoot(const CAtom* other)
{
    if (m_nEntryCount != Peer<CSTSDAtom>(other).m_nEntryCount)
        throw Exception(L"STSD: Mismatched number of children");
}

CSOUNAtom* CSTSDAtom::GetSOUNAtom() const
{
    return dynamic_cast<CSOUNAtom*>(m_pFirstEntry.Get());
}

CVIDEAtom* CSTSDAtom::GetVIDEAtom() const
{
    return dynamic_cast<CVIDEAtom*>(m_pFirstEntry.Get());
}

void CSTSDAtom::AddSampleEntry(std::unique_ptr<CSampleEntryAtom> entry)
{
    AddChild(std::move(entry));
    // Put writes this counter and not the number of children, so it has to grow with each added
    // entry.
    ++m_nEntryCount;
}

void CSTSDAtom::UpdateALACSpecificConfig(const ALACSpecificConfig& config)
{
    // The entry and the configuration atom inside it share the type "alac", hence two lookups with
    // the same code.
    const auto* entry = FindChild<CContainerAtom>("alac"_4cc);
    if (auto* descriptor = entry ? entry->FindChild<CALACDesc>("alac"_4cc) : nullptr)
        descriptor->SetALACSpecificConfig(config);
}
