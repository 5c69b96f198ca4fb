/*
 * Reads and rewrites a list of key names, and supplies the maps that translate between field names
 * and keys. The constructor reads a count and then the entries, made of a size, a name space and a
 * name; RecomputeSize and Put repeat that layout. A list that breaks off keeps its remaining bytes
 * and its declared count, so that it can be written as it was read. The maps are static, shared by
 * all these atoms, and filled from the two tables under a lock.
 */
#include "mp4/metadata/MetadataItemKeysAtom.h"

#include "core/app/CLogHelper.h"
#include "mp4/metadata/CTagDataAtom.h"

namespace
{

// An entry's size and name space.
constexpr uint32_t kEntryHeaderBytes = 8;

struct Field
{
    const wchar_t* key;
    const wchar_t* tag;
    TAG_DATA_TYPES type;
};

// A row reaches both directions through Fill, so neither a key nor a tag may repeat within a
// table: each map has to undo the other.
constexpr Field kQuickTimeFields[] = {
    {L"com.apple.quicktime.album", L"Album", TAG_DATA_UTF8},
    {L"com.apple.quicktime.artist", L"Artist", TAG_DATA_UTF8},
    {L"com.apple.quicktime.artwork", L"Image File", TAG_DATA_JPEG},
    {L"com.apple.quicktime.author", L"Author", TAG_DATA_UTF8},
    {L"com.apple.quicktime.comment", L"Comment", TAG_DATA_UTF8},
    {L"com.apple.quicktime.copyright", L"Copyright", TAG_DATA_UTF8},
    {L"com.apple.quicktime.creationdate", L"Date", TAG_DATA_UTF8},
    {L"com.apple.quicktime.description", L"Description", TAG_DATA_UTF8},
    {L"com.apple.quicktime.director", L"Director", TAG_DATA_UTF8},
    {L"com.apple.quicktime.title", L"Name", TAG_DATA_UTF8},
    {L"com.apple.quicktime.genre", L"Genre", TAG_DATA_UTF8},
    {L"com.apple.quicktime.information", L"Information", TAG_DATA_UTF8},
    {L"com.apple.quicktime.keywords", L"Keywords", TAG_DATA_UTF8},
    {L"com.apple.quicktime.location.ISO6709", L"Location", TAG_DATA_UTF8},
    {L"com.apple.quicktime.producer", L"Producer", TAG_DATA_UTF8},
    {L"com.apple.quicktime.publisher", L"Publisher", TAG_DATA_UTF8},
    {L"com.apple.quicktime.software", L"Software", TAG_DATA_UTF8},
    {L"com.apple.quicktime.year", L"Year", TAG_DATA_UTF8},
    {L"com.apple.quicktime.collection.user", L"User Collection", TAG_DATA_UTF8},
    {L"com.apple.quicktime.rating.user", L"Rating", TAG_DATA_FLOAT32},
    {L"com.apple.quicktime.make", L"Make", TAG_DATA_UTF8},
    {L"com.apple.quicktime.model", L"Model", TAG_DATA_UTF8},
    {L"com.apple.quicktime.content.identifier", L"Content ID", TAG_DATA_UTF8},
    {L"com.apple.photos.originating.signature", L"Originating Signature", TAG_DATA_UTF8},
};

constexpr Field kItemFields[] = {
    {L"©alb", L"Album", TAG_DATA_UTF8},
    {L"©ART", L"Artist", TAG_DATA_UTF8},
    {L"aART", L"Album Artist", TAG_DATA_UTF8},
    {L"covr", L"Image File", TAG_DATA_JPEG},
    {L"©cmt", L"Comment", TAG_DATA_UTF8},
    {L"©cpy", L"Copyright", TAG_DATA_UTF8},
    {L"©day", L"Date", TAG_DATA_UTF8},
    {L"desc", L"Description", TAG_DATA_UTF8},
    {L"©dir", L"Director", TAG_DATA_UTF8},
    {L"©nam", L"Name", TAG_DATA_UTF8},
    {L"©gen", L"Genre", TAG_DATA_UTF8},
    {L"keyw", L"Keywords", TAG_DATA_UTF8},
    {L"©prd", L"Producer", TAG_DATA_UTF8},
    {L"©pub", L"Publisher", TAG_DATA_UTF8},
    {L"rtng", L"Access Rating", TAG_DATA_UINT8},
    {L"©wrt", L"Composer", TAG_DATA_UTF8},
    {L"©con", L"Conductor", TAG_DATA_UTF8},
    {L"©wrk", L"Work", TAG_DATA_UTF8},
    {L"©mvn", L"Movement", TAG_DATA_UTF8},
    {L"©mvi", L"Movement Number", TAG_DATA_UINT16},
    {L"©mvc", L"Movement Count", TAG_DATA_UINT16},
    {L"shwm", L"Show Work Movement", TAG_DATA_UINT8},
    {L"tmpo", L"BPM", TAG_DATA_UINT16},
    {L"cpil", L"Compilation", TAG_DATA_UINT8},
    {L"©grp", L"Grouping", TAG_DATA_UTF8},
    {L"©lyr", L"Lyrics", TAG_DATA_UTF8},
};

void Fill(std::span<const Field> fields, MetadataItemKeysAtom::KeyMap& byKey, MetadataItemKeysAtom::KeyMap& byTag)
{
    for (const Field& field : fields)
    {
        byKey.SetAt(field.key, {field.tag, field.type});
        byTag.SetAt(field.tag, {field.key, field.type});
    }
}

} // namespace

MetadataItemKeysAtom::KeyMap MetadataItemKeysAtom::s_mapKeyToTagMDTA;
MetadataItemKeysAtom::KeyMap MetadataItemKeysAtom::s_mapTagToKeyMDTA;
MetadataItemKeysAtom::KeyMap MetadataItemKeysAtom::s_mapKeyToTagUDTA;
MetadataItemKeysAtom::KeyMap MetadataItemKeysAtom::s_mapTagToKeyUDTA;
std::atomic<bool> MetadataItemKeysAtom::s_bMapsInitialized = false;
KXLock MetadataItemKeysAtom::m_lockStaticInit;

void MetadataItemKeysAtom::IntializeKeyMaps()
{
    // Once the maps are filled, calls end here without a lock or a log entry.
    if (s_bMapsInitialized)
        return;

    const CLogHelper log(LOG_CATEGORY_CORE, "MetadataItemKeysAtom::IntializeKeyMaps", /*logStartAndFinish=*/true);
    const KXSingleLock lock(&m_lockStaticInit);
    // This thread may have waited at the lock while another filled the maps; without a second
    // check it would empty them under their readers.
    if (s_bMapsInitialized)
        return log.Log("someone got here faster than us");
    for (KeyMap* map : {&s_mapKeyToTagMDTA, &s_mapTagToKeyMDTA, &s_mapKeyToTagUDTA, &s_mapTagToKeyUDTA})
        map->RemoveAll();
    Fill(kQuickTimeFields, s_mapKeyToTagMDTA, s_mapTagToKeyMDTA);
    Fill(kItemFields, s_mapKeyToTagUDTA, s_mapTagToKeyUDTA);
    // Set last: a thread that sees true at the first check goes on to read the maps without the
    // lock, so they must be complete by then.
    s_bMapsInitialized = true;
}

MetadataItemKeysAtom::MetadataItemKeysAtom(CAtomBody& body) : CFullAtom(body)
{
    m_bCounted = body.GetSizeLeft() >= sizeof(uint32_t);
    const uint32_t count = m_bCounted ? body.Read<uint32_t>() : 0;
    // An overlarge count ends at the break below, since an entry uses up at least 8 bytes.
    while (m_aryKeys.size() < count)
    {
        // Peek leaves the size unread, so that an entry that does not fit can be kept whole, size
        // included.
        const uint32_t size = body.GetSizeLeft() >= kEntryHeaderBytes ? body.Peek() : 0;
        // A size counts its own header: 32 means a name of 24 bytes. One below 8 would make the
        // subtraction below wrap around.
        if (size < kEntryHeaderBytes || size > body.GetSizeLeft())
        {
            // With 5 declared and the third entry not fitting, two keys are kept and Put writes 5,
            // so the next reading stops at the same bytes.
            m_nDeclaredCount = count;
            ReadTrailingBytes(body);
            break;
        }
        body.Read<uint32_t>();
        const auto nameSpace = body.Read<uint32_t>();
        m_aryKeys.push_back({nameSpace, body.ReadBytes(size - kEntryHeaderBytes)});
    }
    IntializeKeyMaps();
}

uint64_t MetadataItemKeysAtom::RecomputeSize()
{
    if (m_bCounted)
        m_nSize += sizeof(uint32_t);
    for (const ItemKey& key : m_aryKeys)
        m_nSize += kEntryHeaderBytes + key.name.size();
    return CFullAtom::RecomputeSize();
}

void MetadataItemKeysAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    // Bytes kept behind the keys read back as such only under the count that led to them.
    if (m_bCounted)
        out.Put<uint32_t>(m_nDeclaredCount ? m_nDeclaredCount : m_aryKeys.size());
    for (const ItemKey& key : m_aryKeys)
    {
        out.Put<uint32_t>(kEntryHeaderBytes + key.name.size());
        out.Put(key.nameSpace);
        out.PutString(key.name);
    }
    PutChildren(out);
}

void MetadataItemKeysAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "KEYS\n");
    CFullAtom::Print(detail, indent + 1, file);
}
