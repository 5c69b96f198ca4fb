// Which class reads which atom.

#include "mp4/descriptions/SoundEntries.h"
#include "mp4/metadata/CCopyrightAtom.h"
#include "mp4/metadata/CUUIDAtom.h"
#include "mp4/metadata/MetadataContainers.h"
#include "mp4/metadata/MetadataItemAtom.h"
#include "mp4/metadata/MetadataItemKeysAtom.h"
#include "mp4/metadata/TagItems.h"
#include "mp4/movie/CELSTAtom.h"
#include "mp4/movie/CFTYPAtom.h"
#include "mp4/movie/CMDATAtom.h"
#include "mp4/movie/CMOOVAtom.h"
#include "mp4/movie/MediaKindHeaders.h"

#include <algorithm>

namespace
{

constexpr int kMaxDepth = 64;
// A "meta" may be read twice, so each one around an atom doubles the work. Counting it as many levels bounds that.
constexpr int kMetaDepth = 16;

using Maker = std::unique_ptr<CAtom> (*)(CAtomBody&);

struct AtomClass
{
    uint32_t type;
    Maker make;
};

template <class Atom>
std::unique_ptr<CAtom> Make(CAtomBody& body)
{
    return std::make_unique<Atom>(body);
}

// Nothing declares the form of a "meta". The right one is that which yields a handler.
std::unique_ptr<CAtom> MakeMeta(CAtomBody& body)
{
    const uint32_t code = body.GetSizeLeft() >= CAtom::kHeaderBytes ? body.Peek(sizeof(uint32_t)) : 0;
    Maker forms[] = {Make<CMetaAtom>, Make<QTMetaAtom>};
    if (code == "hdlr"_4cc || code == "keys"_4cc || code == "ilst"_4cc)
        std::swap(forms[0], forms[1]);

    for (const Maker make : forms)
    {
        std::unique_ptr<CAtom> meta = make(body);
        if (static_cast<CContainerAtom&>(*meta).FindChild("hdlr"_4cc))
            return meta;
        body.Rewind();
    }
    return Make<CFREEAtom>(body);
}

constexpr AtomClass kAnywhere[] = {
    {"----"_4cc, Make<C4DashesAtom>},
    {"QDM2"_4cc, Make<CSWOTAtom>},
    {"SVQ1"_4cc, Make<CVIDEAtom>},
    {"SVQ3"_4cc, Make<CVIDEAtom>},
    {"ac-3"_4cc, Make<CSOUNAtomGeneral>},
    {"avc1"_4cc, Make<CVIDEAtom>},
    {"chan"_4cc, Make<AudioChannelLayoutAtom>},
    {"civd"_4cc, Make<CVIDEAtom>},
    {"co64"_4cc, Make<CCO64Atom>},
    {"cvid"_4cc, Make<CVIDEAtom>},
    {"data"_4cc, Make<CTagDataAtom>},
    {"dinf"_4cc, Make<CDINFAtom>},
    {"dref"_4cc, Make<CDREFAtom>},
    {"ec-3"_4cc, Make<CSOUNAtomGeneral>},
    {"edts"_4cc, Make<CEDTSAtom>},
    {"elst"_4cc, Make<CELSTAtom>},
    {"esds"_4cc, Make<CESDSAtom>},
    {"free"_4cc, Make<CFREEAtom>},
    {"frma"_4cc, Make<FRMAAtom>},
    {"ftyp"_4cc, Make<CFTYPAtom>},
    {"hdlr"_4cc, Make<CHDLRAtom>},
    {"hint"_4cc, Make<CTrackReferenceTypeAtom>},
    {"hmhd"_4cc, Make<CHMHDAtom>},
    {"ilst"_4cc, Make<CILSTAtom>},
    {"iods"_4cc, Make<CIODSAtom>},
    {"jpeg"_4cc, Make<CVIDEAtom>},
    {"keys"_4cc, Make<MetadataItemKeysAtom>},
    {"mdat"_4cc, Make<CMDATAtom>},
    {"mdhd"_4cc, Make<CMDHDAtom>},
    {"mdia"_4cc, Make<CMDIAAtom>},
    {"mean"_4cc, Make<CMeanAtom>},
    {"meta"_4cc, MakeMeta},
    {"minf"_4cc, Make<CMINFAtom>},
    {"moov"_4cc, Make<CMOOVAtom>},
    {"mp4s"_4cc, Make<CSampleEntryAtom>},
    {"mp4v"_4cc, Make<CVIDEAtom>},
    {"mpod"_4cc, Make<CTrackReferenceTypeAtom>},
    {"mvhd"_4cc, Make<CMVHDAtom>},
    {"name"_4cc, Make<C__NameAtom>},
    {"nmhd"_4cc, Make<CNMHDAtom>},
    {"raw "_4cc, Make<CSWOTAtom>},
    {"rle "_4cc, Make<CVIDEAtom>},
    {"rtp "_4cc, Make<CRTPAtom>},
    {"skip"_4cc, Make<CFREEAtom>},
    {"smhd"_4cc, Make<CSMHDAtom>},
    {"soun"_4cc, Make<CSOUNAtomGeneral>},
    {"sowt"_4cc, Make<CSWOTAtom>},
    {"stbl"_4cc, Make<CSTBLAtom>},
    {"stco"_4cc, Make<CSTCOAtom>},
    {"stsc"_4cc, Make<CSTSCAtom>},
    {"stsd"_4cc, Make<CSTSDAtom>},
    {"stss"_4cc, Make<CSTSSAtom>},
    {"stsz"_4cc, Make<CSTSZAtom>},
    {"stts"_4cc, Make<CSTTSAtom>},
    {"sync"_4cc, Make<CTrackReferenceTypeAtom>},
    {"tapt"_4cc, Make<CFREEAtom>},
    {"tkhd"_4cc, Make<CTKHDAtom>},
    {"trak"_4cc, Make<CTRAKAtom>},
    {"tref"_4cc, Make<CTREFAtom>},
    {"twos"_4cc, Make<CSWOTAtom>},
    {"udta"_4cc, Make<CUdtaAtom>},
    {"ulaw"_4cc, Make<CSWOTAtom>},
    {"url "_4cc, Make<CDataEntryAtom>},
    {"urn "_4cc, Make<CDataEntryAtom>},
    {"uuid"_4cc, Make<CUUIDAtom>},
    {"vide"_4cc, Make<CVIDEAtom>},
    {"vmhd"_4cc, Make<CVMHDAtom>},
    {"wave"_4cc, Make<WAVEAtom>},
    {"wide"_4cc, Make<CFREEAtom>},
};

constexpr AtomClass kInItemList[] = {
    {"aART"_4cc, Make<CAlbumArtistAtom>},
    {"alac"_4cc, Make<CFREEAtom>},
    {"catg"_4cc, Make<CCategoryAtom>},
    {"covr"_4cc, Make<CCoverartAtom>},
    {"cpil"_4cc, Make<CCompilationAtom>},
    {"cprt"_4cc, Make<CCopyrightAtom2>},
    {"desc"_4cc, Make<CDescriptionAtom>},
    {"disk"_4cc, Make<CDiskNumAtom>},
    {"egid"_4cc, Make<CEpisodeGlobalIDAtom>},
    {"gnre"_4cc, Make<CStandardGenreAtom>},
    {"keyw"_4cc, Make<CKeywordAtom>},
    {"mp4a"_4cc, Make<CFREEAtom>},
    {"pcst"_4cc, Make<CPodcastAtom>},
    {"pgap"_4cc, Make<CGaplessPlaybackAtom>},
    {"purd"_4cc, Make<CPurchaseDateAtom>},
    {"purl"_4cc, Make<CPodcastURLAtom>},
    {"rtng"_4cc, Make<CRatingAtom>},
    {"shwm"_4cc, Make<ShowWrkMvmntAtom>},
    {"soaa"_4cc, Make<CSortNameOfAlbumArtistAtom>},
    {"soal"_4cc, Make<CSortNameOfAlbumAtom>},
    {"soar"_4cc, Make<CSortNameOfArtistAtom>},
    {"soco"_4cc, Make<CSortNameOfComposerAtom>},
    {"sonm"_4cc, Make<CSortNameOfTrackAtom>},
    {"sosn"_4cc, Make<CSortNameOfShowAtom>},
    {"stik"_4cc, Make<CStikAtom>},
    {"tmpo"_4cc, Make<CBPMAtom>},
    {"trkn"_4cc, Make<CTrackNumAtom>},
    {"tven"_4cc, Make<CTVEpisodeNumberAtom>},
    {"tves"_4cc, Make<CTVEpisodeAtom>},
    {"tvnn"_4cc, Make<CTVNetworkNameAtom>},
    {"tvsh"_4cc, Make<CTVShowNameAtom>},
    {"tvsn"_4cc, Make<CTVSeasonAtom>},
    {"©ART"_4cc, Make<CArtistAtom>},
    {"©alb"_4cc, Make<CAlbumAtom>},
    {"©cmt"_4cc, Make<CCommentsAtom>},
    {"©con"_4cc, Make<ConductorAtom>},
    {"©day"_4cc, Make<CDateAtom>},
    {"©dir"_4cc, Make<DirectorAtom>},
    {"©gen"_4cc, Make<CCustomGenreAtom>},
    {"©grp"_4cc, Make<CGroupingAtom>},
    {"©lyr"_4cc, Make<CLyricsAtom>},
    {"©mvc"_4cc, Make<MovementCountAtom>},
    {"©mvi"_4cc, Make<MovementNumAtom>},
    {"©mvn"_4cc, Make<MovementAtom>},
    {"©nam"_4cc, Make<CNameAtom>},
    {"©prd"_4cc, Make<ProducerAtom>},
    {"©pub"_4cc, Make<PublisherAtom>},
    {"©too"_4cc, Make<CToolAtom>},
    {"©wrk"_4cc, Make<WorkAtom>},
    {"©wrt"_4cc, Make<CComposerAtom>},
};

Maker Find(std::span<const AtomClass> classes, uint32_t type, Maker otherwise)
{
    for (const AtomClass& entry : classes)
    {
        if (entry.type == type)
            return entry.make;
    }
    return otherwise;
}

Maker ChooseByParent(uint32_t type, uint32_t parentType)
{
    if (parentType == "ilst"_4cc)
        return Find(kInItemList, type, Make<MetadataItemAtom>);
    if (parentType == "stsd"_4cc && (type == "alac"_4cc || type == "mp4a"_4cc))
        return Make<CSOUNAtomGeneral>;
    if (parentType == "alac"_4cc && type == "alac"_4cc)
        return Make<CALACDesc>;
    if (parentType == "udta"_4cc && type == "cprt"_4cc)
        return Make<CCopyrightAtom>;
    return Make<CFREEAtom>;
}

int GetDepth(const CAtom* atom)
{
    int depth = 0;
    for (; atom; atom = atom->GetParent())
        depth += atom->GetType() == "meta"_4cc ? kMetaDepth : 1;
    return depth;
}

// Whether an atom of an ordinary size that fits into `left` and into the file starts here: at the top level, where
// `left` has no bound, any four bytes would give a size that fits. The reader stays where it is.
bool GetStartsAtom(CGeneralReader& reader, uint64_t left)
{
    const uint64_t available = reader.GetBytesLeft();
    if (available < CAtom::kHeaderBytes)
        return false;
    const uint64_t position = reader.GetPosition();
    const auto size = reader.Get<uint32_t>();
    if (!reader.Seek(position))
        throw Exception(Exception::kSeekFailed);
    return size >= CAtom::kHeaderBytes && size <= std::min(left, available);
}

// How far a track at `track`, whose atoms lie in [start, end), is mended to end with its last atom, as other readers
// end it, so that the atom behind it stays whole: longer by what its last atom reaches past the end, where an atom
// starts right behind that one or `room`, the rest of the parent, ends there; shorter by fewer bytes than a header
// behind its last atom, where an atom starts there. A track header or media atom that reaches past the end and cannot
// be taken in is refused in words: the track would lack it anyway. Any other atom that reaches past stays behind the
// track's atoms as the bytes that it holds. The reader stays where it is.
int64_t GetTrackMend(CGeneralReader& reader, uint64_t track, uint64_t start, uint64_t end, uint64_t room)
{
    const uint64_t position = reader.GetPosition();
    int64_t mend = 0;
    uint64_t child = start;
    for (; child + CAtom::kHeaderBytes <= end;)
    {
        if (!reader.Seek(child))
            throw Exception(Exception::kSeekFailed);
        uint64_t size = reader.Get<uint32_t>();
        const auto type = reader.Get<uint32_t>();
        if (size == CAtom::kLargeSizeMark && child + CAtom::kLargeHeaderBytes <= end)
            size = reader.Get<uint64_t>();
        if (size < CAtom::kHeaderBytes || size > INT64_MAX - child)
            break;
        if (child + size > end)
        {
            const uint64_t past = child + size - end;
            if (past <= room && reader.Seek(end + past) && (past == room || GetStartsAtom(reader, room - past)))
                mend = static_cast<int64_t>(past);
            else if (type == "tkhd"_4cc || type == "mdia"_4cc)
                throw Exception(L"trak atom at byte %I64u is %I64u bytes short of its last atom, %s, and no atom "
                                L"starts where that one ends",
                                track, past, GetFourCCName(type));
            break;
        }
        child += size;
    }
    // Bytes too few for a header are the start of the atom behind a track that is too long.
    if (child < end && end - child < CAtom::kHeaderBytes && reader.Seek(child) &&
        GetStartsAtom(reader, room + (end - child)))
        mend = -static_cast<int64_t>(end - child);
    if (!reader.Seek(position))
        throw Exception(Exception::kSeekFailed);
    return mend;
}

} // namespace

std::unique_ptr<CAtom> CAtom::Read(CGeneralReader& reader, CAtom* parent, uint64_t parentLeft)
{
    if (reader.GetBytesLeft() == 0)
        return nullptr;

    const uint64_t position = reader.GetPosition();
    uint64_t size = reader.Get<uint32_t>();
    const auto type = reader.Get<uint32_t>();
    const bool large = size == kLargeSizeMark;
    if (large ? parentLeft < kLargeHeaderBytes : size < kHeaderBytes || size > parentLeft)
    {
        if (!reader.Seek(position))
            throw Exception(Exception::kSeekFailed);
        return nullptr;
    }
    if (large)
    {
        size = reader.Get<uint64_t>();
        if (size < kLargeHeaderBytes || size > parentLeft || size > INT64_MAX - position)
            throw Exception(L"%s atom has an impossible size", GetFourCCName(type));
    }
    if (GetDepth(parent) >= kMaxDepth)
        throw Exception(L"Atoms are nested too deeply");

    if (type == "trak"_4cc)
        size += GetTrackMend(reader, position, reader.GetPosition(), position + size, parentLeft - size);

    CAtomBody body(reader, {type, position, size, parent, large});
    const Maker make = Find(kAnywhere, type, ChooseByParent(type, parent ? parent->GetType() : 0));
    std::unique_ptr<CAtom> atom = make(body);
    body.RequireEmpty();
    return atom;
}
