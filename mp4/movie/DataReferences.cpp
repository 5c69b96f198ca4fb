/*
 * Reads, writes and merges the entries that say where a track's media data is stored, and decides
 * whether it lies outside this file. The decision combines the flag of an entry with whether it
 * names anything, and handles both parsed and opaque entries. The list keeps its own entry count
 * beside its children, and the two must change together.
 */
#include "mp4/movie/DataReferences.h"

#include "mp4/base/OpaqueAtoms.h"

#include <algorithm>

namespace
{

std::string GetText(const ByteVector& bytes)
{
    return {bytes.begin(), bytes.end()};
}

bool GetIsBlank(std::span<const uint8_t> bytes)
{
    // True for no bytes at all, so a missing text and one of zeros count alike.
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
}

// Entries of other types, such as "alis", are opaque here but start with the same version and flags. An entry without
// the flag that names nothing, not even an empty text, is read as this file by other readers too.
bool GetNamesAnotherFile(const CAtom* entry)
{
    if (const auto* known = dynamic_cast<const CDataEntryAtom*>(entry))
        return !(known->GetFlags() & CDataEntryAtom::kFlagInThisFile) && !known->GetNamesNothing();
    const auto* opaque = dynamic_cast<const CFREEAtom*>(entry);
    // Too short to hold the flags, so it cannot be said to name another file.
    if (!opaque || opaque->GetData().size() < CFullAtom::kVersionAndFlagsBytes)
        return false;
    const std::span<const uint8_t> data = opaque->GetData();
    // Version and flags are loaded as one big-endian word, which leaves the flags in the low bits.
    // What follows them counts as a name if a single byte is not zero.
    return !(LoadBigEndian<uint32_t>(data.data()) & CDataEntryAtom::kFlagInThisFile) &&
           !GetIsBlank(data.subspan(CFullAtom::kVersionAndFlagsBytes));
}

} // namespace

CDataEntryAtom::CDataEntryAtom(CAtomBody& body) : CFullAtom(body)
{
    // Only this type has a name before the location; in others m_aryName stays empty and adds
    // nothing to the size.
    if (m_nType == "urn "_4cc)
        m_aryName = body.ReadString();
    m_aryLocation = body.ReadString();
}

bool CDataEntryAtom::GetNamesNothing() const
{
    return GetIsBlank(m_aryName) && GetIsBlank(m_aryLocation);
}

uint64_t CDataEntryAtom::RecomputeSize()
{
    m_nSize += m_aryName.size() + m_aryLocation.size();
    return CFullAtom::RecomputeSize();
}

void CDataEntryAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    out.PutString(m_aryName);
    out.PutString(m_aryLocation);
}

void CDataEntryAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "DATAENTRY ");
    if (m_nType == "urn "_4cc)
        std::fprintf(file, "URN: %s ", GetText(m_aryName).c_str());
    std::fprintf(file, "URL: %s \n", GetText(m_aryLocation).c_str());
    CFullAtom::Print(detail, indent, file);
}

void CDataEntryAtom::AppendRoot(const CAtom* other)
{
    // Both entries need the flag; one without it is enough to refuse.
    if (!(m_nFlags & Peer<CDataEntryAtom>(other).m_nFlags & kFlagInThisFile))
        throw Exception(L"Cannot merge content referred to by URL");
}

CDREFAtom::CDREFAtom(CAtomBody& body) : CFullAtom(body), m_nEntryCount(body.Read<uint32_t>())
{
    ReadChildren(body, m_nEntryCount);
}

uint64_t CDREFAtom::RecomputeSize()
{
    m_nSize += sizeof(m_nEntryCount);
    return CFullAtom::RecomputeSize();
}

void CDREFAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    out.Put(m_nEntryCount);
    PutChildren(out);
}

void CDREFAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "DREF\n");
    CFullAtom::Print(detail, indent + 1, file);
}

void CDREFAtom::AddDataEntry(std::unique_ptr<CDataEntryAtom> entry)
{
    // Returns before the count is raised, since no child would be there to match it.
    if (!entry)
        return;
    AddChild(std::move(entry));
    ++m_nEntryCount;
}

bool CDREFAtom::GetIsDataElsewhere() const
{
    // The test for an empty list is needed because all_of is true of nothing. One entry that means
    // this file makes the answer false.
    return !GetChildren().IsEmpty() && std::all_of(GetChildren().begin(), GetChildren().end(), GetNamesAnotherFile);
}
