#include "mp4/movie/TimedHeaders.h"

#include "mp4/movie/CTRAKAtom.h"

#include <cinttypes>
#include <ctime>

namespace
{

constexpr uint64_t kSecondsFrom1904To1970 = 2082844800;

// Each header's bytes beside its two times and its duration.
constexpr uint32_t kMovieFieldBytes = 84;
constexpr uint32_t kTrackFieldBytes = 68;
constexpr uint32_t kMediaFieldBytes = 8;

enum ETrackFlags : uint32_t
{
    TRACK_ENABLED = 1,
    TRACK_IN_MOVIE = 2,
    TRACK_IN_PREVIEW = 4,
};

} // namespace

CTimedHeaderAtom::CTimedHeaderAtom(CAtomBody& body)
    : CFullAtom(body), m_nCreationTime(ReadTime(body)), m_nModificationTime(ReadTime(body))
{}

CTimedHeaderAtom::CTimedHeaderAtom(uint32_t type, CAtom* parent, uint8_t version, uint32_t flags)
    // The seconds count from 1904 in UTC, as the format has them and as every other program reads them back. Now on
    // the local clock less 1904 on the same clock gives that only in standard time: while daylight saving time is in
    // effect, which 1904 did not know, a new file's times would run an hour ahead.
    : CFullAtom(type, parent, version, flags),
      m_nCreationTime(std::time(nullptr) + kSecondsFrom1904To1970),
      m_nModificationTime(m_nCreationTime)
{}

uint64_t CTimedHeaderAtom::RecomputeSize()
{
    m_nSize += 3 * GetTimeBytes();
    return CFullAtom::RecomputeSize();
}

void CTimedHeaderAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    PutTime(out, m_nCreationTime);
    PutTime(out, m_nModificationTime);
}

void CTimedHeaderAtom::SetDuration(uint64_t duration)
{
    m_nDuration = duration;
    if (m_nVersion == 0 && duration > UINT32_MAX)
        m_nVersion = 1;
}

CMVHDAtom::CMVHDAtom(CAtomBody& body) : CTimedHeaderAtom(body)
{
    m_nTimescale = body.Read<uint32_t>();
    m_nDuration = ReadTime(body);
    m_nRate = body.Read<uint32_t>();
    m_nVolume = body.Read<uint16_t>();
    body.ReadEach(m_aryReserved);
    body.ReadEach(m_aryMatrix);
    body.ReadEach(m_aryPlayerTimes);
    m_nNextTrackID = body.Read<uint32_t>();
}

uint64_t CMVHDAtom::RecomputeSize()
{
    m_nSize += kMovieFieldBytes;
    return CTimedHeaderAtom::RecomputeSize();
}

void CMVHDAtom::Put(CGeneralReader& out) const
{
    CTimedHeaderAtom::Put(out);
    out.Put(m_nTimescale);
    PutTime(out, m_nDuration);
    out.Put(m_nRate);
    out.Put(m_nVolume);
    out.PutString(m_aryReserved);
    out.PutEach(m_aryMatrix);
    out.PutEach(m_aryPlayerTimes);
    out.Put(m_nNextTrackID);
}

void CMVHDAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "MVHD timescale=%d  duration=%" PRIu64 " Length = %f\n", m_nTimescale, m_nDuration,
              GetSeconds(m_nTimescale));
    CFullAtom::Print(detail, indent + 1, file);
}

void CMVHDAtom::Append(const CAtom* other)
{
    SetDuration(m_nDuration + Peer<CMVHDAtom>(other).m_nDuration);
}

CTKHDAtom::CTKHDAtom(CAtomBody& body) : CTimedHeaderAtom(body)
{
    m_nTrackID = body.Read<uint32_t>();
    body.ReadEach(m_aryReservedAfterID);
    m_nDuration = ReadTime(body);
    body.ReadEach(m_aryReservedAfterDuration);
    m_nLayer = body.Read<uint16_t>();
    m_nAlternateGroup = body.Read<uint16_t>();
    m_nVolume = body.Read<uint16_t>();
    body.ReadEach(m_aryReservedAfterVolume);
    body.ReadEach(m_aryMatrix);
    m_nWidth = body.Read<uint32_t>();
    m_nHeight = body.Read<uint32_t>();
}

CTKHDAtom::CTKHDAtom(CAtom* parent, uint8_t version)
    : CTimedHeaderAtom("tkhd"_4cc, parent, version, TRACK_ENABLED | TRACK_IN_MOVIE | TRACK_IN_PREVIEW)
{}

uint64_t CTKHDAtom::RecomputeSize()
{
    m_nSize += kTrackFieldBytes;
    return CTimedHeaderAtom::RecomputeSize();
}

void CTKHDAtom::Put(CGeneralReader& out) const
{
    CTimedHeaderAtom::Put(out);
    out.Put(m_nTrackID);
    out.PutString(m_aryReservedAfterID);
    PutTime(out, m_nDuration);
    out.PutString(m_aryReservedAfterDuration);
    out.Put(m_nLayer);
    out.Put(m_nAlternateGroup);
    out.Put(m_nVolume);
    out.PutString(m_aryReservedAfterVolume);
    out.PutEach(m_aryMatrix);
    out.Put(m_nWidth);
    out.Put(m_nHeight);
}

void CTKHDAtom::Print(int detail, int indent, FILE* file) const
{
    const uint32_t timescale = m_pTrack ? m_pTrack->GetTimescale() : 0;
    PrintText(indent, file, "TKHD track_id=%d duration=%" PRIu64 " time %f\n", m_nTrackID, m_nDuration,
              timescale ? GetSeconds(timescale) : 0.0);
    PrintText(indent + 1, file, "Layer: %d, Alt Group %d, Volume %d, Width %d, Height %d\n", m_nLayer,
              m_nAlternateGroup, m_nVolume, m_nWidth, m_nHeight);
    PrintText(indent + 1, file, "Matrix: ");
    for (const uint32_t value : m_aryMatrix)
        std::fprintf(file, "%d ", value);
    std::fputc('\n', file);
    CFullAtom::Print(detail, indent + 1, file);
}

void CTKHDAtom::Verify(const MediaDataList*, int)
{
    m_pTrack = dynamic_cast<CTRAKAtom*>(GetParent("trak"_4cc));
}

void CTKHDAtom::AppendRoot(const CAtom* other)
{
    SetDuration(m_nDuration + Peer<CTKHDAtom>(other).m_nDuration);
}

CMDHDAtom::CMDHDAtom(CAtomBody& body) : CTimedHeaderAtom(body)
{
    m_nTimescale = body.Read<uint32_t>();
    m_nDuration = ReadTime(body);
    m_nLanguage = body.Read<uint16_t>();
    body.ReadEach(m_aryQuality);
}

uint64_t CMDHDAtom::RecomputeSize()
{
    m_nSize += kMediaFieldBytes;
    return CTimedHeaderAtom::RecomputeSize();
}

void CMDHDAtom::Put(CGeneralReader& out) const
{
    CTimedHeaderAtom::Put(out);
    out.Put(m_nTimescale);
    PutTime(out, m_nDuration);
    out.Put(m_nLanguage);
    out.PutString(m_aryQuality);
}

void CMDHDAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(
        indent, file, "MDHD Create %" PRIu64 " Mod %" PRIu64 " Timescale %u, Duration %" PRIu64 " (%f) Language %u\n",
        GetCreationTime(), GetModificationTime(), m_nTimescale, m_nDuration, GetSeconds(m_nTimescale), m_nLanguage);
    CFullAtom::Print(detail, indent + 1, file);
}

void CMDHDAtom::AppendRoot(const CAtom* other)
{
    const auto& peer = Peer<CMDHDAtom>(other);
    if (m_nTimescale != peer.m_nTimescale)
        throw Exception(L"MDHD: Timescales are different\n");
    SetDuration(m_nDuration + peer.m_nDuration);
}
