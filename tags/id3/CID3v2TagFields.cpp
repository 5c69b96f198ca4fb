#include "tags/id3/CID3v2Tag.h"

#include "core/files/KXDateTime.h"

#include <algorithm>

namespace
{

struct StandardField
{
    const char* m_szID;
    const wchar_t* m_szName;
    int m_nFlags;
    const wchar_t* m_szDescription = L"";
    int m_nPictureType = ID3V2_PICTURE_ANY;
};

constexpr int kBoth = ID3V2_FIELD_WRITE | ID3V2_FIELD_SORT_POSITION;
constexpr int kV23 = ID3V2_FIELD_WRITE_V23 | ID3V2_FIELD_SORT_POSITION;
constexpr int kV24 = ID3V2_FIELD_WRITE_V24 | ID3V2_FIELD_SORT_POSITION;
constexpr int kReadAndReplaced = 0;
constexpr int kOnlyRead = ID3V2_FIELD_KEEP_FRAMES;

// Of the rows of one name, the first that has a frame gives the value. Every name can be written in both
// versions: "Year" in a frame of each, the others through a TXXX row where a version has no frame for them.
constexpr StandardField kStandardFields[] = {
    {"TIT2", L"Name", kBoth},
    // Only version 2.4 knows several strings in one frame.
    {"TPE1", L"Artist", kV23},
    {"TPE1", L"Artist", kV24 | ID3V2_FIELD_MULTIPLE_VALUES},
    {"TPE2", L"Album Artist", kBoth},
    {"TALB", L"Album", kBoth},
    {"TRCK", L"Track #", kBoth | ID3V2_FIELD_NUMBER_OF_TOTAL},
    {"TPOS", L"Disc #", kBoth | ID3V2_FIELD_NUMBER_OF_TOTAL},
    {"TCON", L"Genre", kBoth | ID3V2_FIELD_GENRE},

    {"TYER", kFieldYear, kV23},
    {"TDRC", kFieldDate, kV24 | ID3V2_FIELD_DATE},
    // Version 2.4 keeps the year in the date, whose frame is named after the date. A tag of version 2.3 that holds
    // this frame keeps it as it is.
    {"TDRC", kFieldYear, kV24 | ID3V2_FIELD_YEAR},
    {"TXXX", kFieldDate, kV23 | ID3V2_FIELD_DATE, kFieldDate},
    {"TDRL", kFieldDate, kOnlyRead | ID3V2_FIELD_DATE},
    {"TYER", kFieldDate, kOnlyRead | ID3V2_FIELD_DATE},
    {"TDAT", kFieldDate, kReadAndReplaced | ID3V2_FIELD_DATE},
    {"TIME", kFieldDate, kReadAndReplaced | ID3V2_FIELD_DATE},

    {"TCOM", L"Composer", kBoth},
    {"TIT1", L"Grouping", kBoth},
    {"TCMP", L"Compilation", kBoth},
    {"TKEY", L"Initial Key", kBoth},
    {"TPUB", L"Publisher", kBoth},
    {"TCOP", L"Copyright", kBoth},
    {"TENC", L"Encoded By", kBoth},
    {"TSOA", L"Sort Album", kBoth},
    {"TSOP", L"Sort Artist", kBoth},
    {"POPM", L"Rating", kBoth},
    {"COMM", kFieldComment, kBoth},
    {"TXXX", L"Replay Gain", kBoth | ID3V2_FIELD_REPLAY_GAIN, L"replaygain_track_gain"},
    {"TXXX", L"Peak Level", kBoth | ID3V2_FIELD_REPLAY_PEAK, L"replaygain_track_peak"},
    {"TXXX", L"Album Gain", kBoth | ID3V2_FIELD_REPLAY_GAIN, L"replaygain_album_gain"},
    {"TXXX", L"Album Peak Level", kBoth | ID3V2_FIELD_REPLAY_PEAK, L"replaygain_album_peak"},
    {"TXXX", L"Cue Sheet", kBoth | ID3V2_FIELD_BASE64, L"Cue Sheet (Base64)"},

    // The feed and the episode are also read from the podcast's own frames, which a save brings in line with them.
    // Its description is a text of its own, which follows the comment only while the file is a podcast.
    {"TXXX", kFieldFeedURL, kBoth, kFieldFeedURL},
    {"TXXX", kFieldEpisodeURL, kBoth, kFieldEpisodeURL},
    {"PCST", kFieldPodcastFlag, kBoth},
    {"WFED", kFieldFeedURL, kReadAndReplaced},
    {"TGID", kFieldEpisodeURL, kReadAndReplaced},
    {"TDES", kInternalPodcastDescription, kBoth},
    {"WFED", kInternalPodcastFeedURL, kBoth},
    {"TGID", kInternalPodcastEpisodeURL, kBoth},
    {"PCST", kInternalPodcastFlag, kBoth},
    {"TDRL", kInternalPodcastDate, kBoth | ID3V2_FIELD_DATE},

    // These have no position: it would depend on the description, and sorting would change which one comes first.
    {"USLT", L"Lyrics", ID3V2_FIELD_WRITE | ID3V2_FIELD_ANY_DESCRIPTION},
    // A new cover replaces the front cover and a picture of no stated kind, but not the back cover or the booklet.
    {"APIC", kFieldImageFile, ID3V2_FIELD_WRITE, L"", ID3V2_PICTURE_FRONT_COVER},
    {"APIC", kFieldImageFile, kReadAndReplaced, L"", ID3V2_PICTURE_OTHER},
    {"APIC", kFieldImageFile, kOnlyRead},
};

// Version 2.3 spreads a date over three frames of four digits: YYYY, DDMM and HHMM. Gives it in ISO 8601.
KXString JoinDateFrames(const KXPointerArray<CID3v2Frame>& frames)
{
    constexpr int kDigits = 4;
    const auto getText = [&](const char* id) {
        const auto found = std::ranges::find_if(frames, [&](auto* frame) { return frame->m_Header.HasID(id); });
        return found != frames.end() ? (*found)->m_mapProperties.GetProperty(kPropertyValue) : KXString();
    };
    const KXString year = getText("TYER");
    const KXString day = getText("TDAT");
    const KXString time = getText("TIME");
    if (year.GetLength() != kDigits || day.GetLength() != kDigits)
        return year;

    const KXString date = year + L"-" + day.Mid(2) + L"-" + day.Left(2);
    const KXString joined = time.GetLength() == kDigits ? date + L"T" + time.Left(2) + L":" + time.Mid(2) : date;
    return KXDateTime().Parse(joined) ? joined : year;
}

bool GetHoldsPartOfDate(const CID3v2Frame& frame)
{
    return frame.m_Header.HasID("TYER") || frame.m_Header.HasID("TDAT") || frame.m_Header.HasID("TIME");
}

} // namespace

KXString CID3TagBase::GetSimple(const KXString& name, int flags)
{
    KXPropertyMap properties;
    return Get(name, properties, flags) ? properties.GetProperty(kPropertyValue) : KXString();
}

void CID3v2Tag::AddStandardFields()
{
    for (const StandardField& row : kStandardFields)
        AddField(new CID3v2Field(row.m_szID, row.m_szName, row.m_szDescription, row.m_nFlags, row.m_nPictureType));
}

void CID3v2Tag::AddField(CID3v2Field* field)
{
    const int index = m_aryFields.Add(field);
    KXNumberArray<int>* indexes = m_mapFieldIndexes.Get(field->m_strName, nullptr);
    if (!indexes)
    {
        indexes = new KXNumberArray<int>;
        m_mapFieldIndexes.SetAt(field->m_strName, indexes);
    }
    indexes->Add(index);
}

CID3v2Field* CID3v2Tag::FindField(const KXString& name, int& index, bool create, int mask)
{
    if (const KXNumberArray<int>* indexes = m_mapFieldIndexes.Get(name, nullptr))
    {
        for (const int row : *indexes)
        {
            if (row >= index && m_aryFields[row]->MeetsMask(mask))
            {
                index = row + 1;
                return m_aryFields[row];
            }
        }
    }
    if (index != 0 || !create || name.IsEqualNoCase(kFieldYear))
        return nullptr;

    index = m_aryFields.GetCount();
    AddField(new CID3v2Field("TXXX", name, name, ID3V2_FIELD_WRITE, ID3V2_PICTURE_ANY));
    AddField(new CID3v2Field("COMM", name, kUserCommentPrefix + name, kReadAndReplaced, ID3V2_PICTURE_ANY));
    return FindField(name, index, /*create=*/false, mask);
}

int CID3v2Tag::FindField(const unsigned char* id, const KXString& description, int mask) const
{
    for (int index = 0; index < m_aryFields.GetCount(); ++index)
    {
        const CID3v2Field& field = *m_aryFields[index];
        if (field.HasID(id) && field.MeetsMask(mask) && field.m_strDescription.IsEqualNoCase(description))
            return index;
    }
    return -1;
}

bool CID3v2Tag::FindFieldAndFrame(const KXString& name, KXPointerArray<CID3v2Field>& fields,
                                  KXPointerArray<CID3v2Frame>& frames, bool create)
{
    fields.RemoveAll();
    frames.RemoveAll();
    int index = 0;
    while (CID3v2Field* field = FindField(name, index, create, ID3V2_FIELD_ANY_FLAGS))
    {
        for (CID3v2Frame* frame : m_aryFrames)
        {
            if (!field->Matches(*frame))
                continue;
            fields.Add(field);
            frames.Add(frame);
        }
    }
    return !frames.IsEmpty();
}

bool CID3v2Tag::Get(const KXString& name, KXPropertyMap& properties, int flags)
{
    KXPointerArray<CID3v2Field> fields;
    KXPointerArray<CID3v2Frame> frames;
    if (!FindFieldAndFrame(name, fields, frames, /*create=*/true) ||
        !properties.CopyProperties(frames[0]->m_mapProperties))
    {
        properties.DeleteProperties();
        return false;
    }
    if ((flags & ID3_GET_STORED) || properties.IsEmpty())
        return true;

    const KXString stored = fields[0]->HasFlag(ID3V2_FIELD_DATE) && GetHoldsPartOfDate(*frames[0])
                                ? JoinDateFrames(frames)
                                : properties.GetProperty(kPropertyValue);
    if (fields[0]->HasFlag(ID3V2_FIELD_NUMBER_OF_TOTAL))
        properties.SetProperty(kPropertyValueOriginal, stored);
    properties.SetProperty(kPropertyValue, fields[0]->ConvertFromStored(stored));
    return true;
}
