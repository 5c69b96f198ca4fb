/*
 * Turns field values into frames held in memory and writes those frames out as a complete tag. Set
 * builds the new frames first, then removes the old ones and notes which podcast sources changed;
 * nothing reaches a buffer until SaveToBuffer. That call brings the podcast frames in line with
 * the noted changes, sorts the frames, settles the padded length and writes header, frames and
 * zeros. Both entry points first ask GetWriteRefusal, so a tag that was not fully understood is
 * neither changed nor written.
 */
#include "tags/id3/CID3v2Tag.h"

#include "core/files/KXDateTime.h"
#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "tags/id3/Synchsafe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace
{

constexpr long long kTagHeaderBytes = sizeof(CID3v2TagHeader);
constexpr long long kPaddingBlock = 4096;
// Must not be empty, as Set takes an empty value for a removal.
constexpr const wchar_t* kPodcastFlagValue = L"0";

// KXQSort_Compare subtracts these, so their order is the order of the groups in the saved tag.
enum ERanks
{
    RANK_KNOWN = 10000,
    RANK_COMMENT = 20000,
    RANK_USER_TEXT = 30000,
    RANK_OTHER = 40000,
};

// COMM and TXXX are told by id before the type is asked, so they keep groups of their own whatever
// GetType gives.
ERanks GetRank(const CID3v2Frame& frame)
{
    if (frame.m_Header.HasID("COMM"))
        return RANK_COMMENT;
    if (frame.m_Header.HasID("TXXX"))
        return RANK_USER_TEXT;
    return frame.GetType() == ID3V2_FRAME_OTHER ? RANK_OTHER : RANK_KNOWN;
}

// Ignores case with or without the helper service, so descriptions that differ only in case
// compare level.
int CompareDescriptions(const KXString& a, const KXString& b)
{
    IStringHelper* helper = GetStringHelper();
    return helper ? helper->Compare(a, b, IStringHelper::COMPARE_NO_CASE | IStringHelper::COMPARE_BY_CODE_POINT)
                  : a.Compare(b, /*caseSensitive=*/false);
}

// Whether the day number names no more than a year: the first second of 1 January, without a marker.
bool GetIsBareYear(double days)
{
    constexpr double kOneSecond = 1 / KXDateTime::kSecondsPerDay;
    constexpr double kTolerance = 0.01 / KXDateTime::kSecondsPerDay;
    const KXDateTime::KXBrokenOutDateTime fields{KXDateTime(days)};
    if (fields.tm_mon != 0 || fields.tm_mday != 1)
        return false;
    const double time = days - std::floor(days);
    // A day number a hair below a whole one has a fraction near 1, although the date fields may
    // already be rounded up to 1 January. A fraction of 0.9999999 is about 0.009 seconds short of
    // midnight, within the tolerance, and so counts as midnight.
    const auto isNear = [&](double marker) { return std::abs(time - marker) <= kTolerance; };
    return isNear(1) ||
           (time <= kOneSecond && !isNear(KXDateTime::kFullDateMarker) && !isNear(KXDateTime::kMidnightMarker));
}

} // namespace

// An empty result means that the tag may be written.
KXString CID3v2Tag::GetWriteRefusal() const
{
    if (m_bUnreadable)
        return L"The ID3v2 tag cannot be read, so it is left as it is.";
    if (m_bReadInPart)
        return L"The ID3v2 tag can be read only in part, so it is left as it is.";
    for (const CID3v2Frame* frame : m_aryFrames)
    {
        if (frame->m_Header.GetIsWritableID())
            continue;
        KXString id;
        id.FromANSI(reinterpret_cast<const char*>(frame->m_Header.m_aryID), kID3FrameIDBytes);
        // The mark was added on loading and is no part of the stored id: "CRM?" is shown as "CRM".
        id.TrimRight(L"?");
        return KXFormatString(
            L"The ID3v2 tag holds a frame \"%s\" that has no form in version 2.3, so it is left as it is.", id);
    }
    return {};
}

// False does not always mean that nothing changed. A refusal, an unreadable picture or a field
// that cannot be written leaves the frames alone, but a value that is empty or stored as nothing
// removes the field's frames and also gives false, with the reason in m_strSetError.
bool CID3v2Tag::Set(const KXString& name, KXString value)
{
    m_strSetError = GetWriteRefusal();
    if (!m_strSetError.IsEmpty())
        return false;

    // In version 2.3 a bare year belongs in the "Year" field.
    if (name == kFieldDate && m_Header.m_nMajorVersion <= kID3v23 && GetIsBareYear(value.GetDouble()))
        value.Empty();

    // Filled before any old frame is removed, so a failure leaves the old value in place, and the
    // conversion can still read it.
    KXOwnedPtrArray<CID3v2Frame> frames;
    bool storedAsNothing = value.IsEmpty();
    if (!value.IsEmpty() && !BuildFrames(name, value, frames, storedAsNothing))
        return false;
    if (frames.IsEmpty() && !storedAsNothing)
    {
        m_strSetError = KXFormatString(L"The field \"%s\" cannot be written into this tag.", name);
        return false;
    }

    RemoveFrames(name);
    NoteChange(name);
    if (name == kFieldFeedURL)
        Set(kFieldPodcastFlag, value.IsEmpty() ? L"" : kPodcastFlagValue);
    // A podcast's copy of the old date would otherwise be read as the date, and so live on.
    if (name.IsEqualNoCase(kFieldDate) && !GetSimple(kFieldFeedURL).IsEmpty())
        RemoveFrames(kInternalPodcastDate);
    if (frames.IsEmpty())
    {
        m_strSetError = KXFormatString(L"The field \"%s\" was given no value, so it was removed.", name);
        return false;
    }

    // Detaching hands ownership to m_aryFrames; taking from the front keeps the order of the rows.
    while (!frames.IsEmpty())
        m_aryFrames.Add(frames.Detach(0));
    m_bModified = true;
    m_strSetError = KXString();
    return true;
}

// One frame for each of the name's rows that this version writes. `storedAsNothing` tells whether a row stores the
// value as no text at all. False when a picture cannot be read.
bool CID3v2Tag::BuildFrames(const KXString& name, const KXString& value, KXOwnedPtrArray<CID3v2Frame>& frames,
                            bool& storedAsNothing)
{
    const KXString stored = GetSimple(name, ID3_GET_STORED);
    const int mask = m_Header.m_nMajorVersion > kID3v23 ? ID3V2_FIELD_WRITE_V24 : ID3V2_FIELD_WRITE_V23;
    int index = 0;
    // FindField moves `index` past the row it gives, which ends the loop. For an unknown name it
    // first adds a TXXX row, so the value is written as user text.
    while (const CID3v2Field* field = FindField(name, index, /*create=*/true, mask))
    {
        // A year goes into the date of its own frame.
        const KXString converted =
            field->ConvertToStored(value, field->HasFlag(ID3V2_FIELD_YEAR) ? GetStoredOfRow(*field) : stored);
        // A picture goes on to BuildBody even without text, so that its failure is reported and
        // not taken for a removal.
        const bool isPicture = CID3v2Frame::GetFrameType(field->m_aryID) == ID3V2_FRAME_PICTURE;
        if (converted.IsEmpty() && !isPicture)
        {
            storedAsNothing = true;
            continue;
        }
        KXBuffer body = field->BuildBody(converted);
        if (body.IsEmpty() && isPicture)
        {
            m_strSetError = KXFormatString(L"The picture file \"%s\" cannot be read.", value);
            return false;
        }
        // If no row yields a body or stores nothing, Set reports that the field cannot be written.
        if (body.IsEmpty())
            continue;
        CID3v2Frame* frame = frames.Add(std::make_unique<CID3v2Frame>(m_Header.m_nMajorVersion));
        std::ranges::copy(field->m_aryID, frame->m_Header.m_aryID);
        frame->SetBody(std::move(body));
    }
    return true;
}

// Looks at one row only, where GetSimple takes the first row of the name that has a frame. In a
// version 2.4 tag with both TYER and TDRC, GetSimple gives the year from TYER, but the new year
// must be worked into the text of TDRC.
KXString CID3v2Tag::GetStoredOfRow(const CID3v2Field& field) const
{
    const auto frame =
        std::ranges::find_if(m_aryFrames, [&](const CID3v2Frame* frame) { return field.Matches(*frame); });
    return frame != m_aryFrames.end() ? (*frame)->m_mapProperties.GetProperty(kPropertyValue) : KXString();
}

// Covers rows that this version does not write as well, so no stale frame is left to be read
// first. Setting the date in version 2.3 thus drops TDAT and TIME, but leaves TYER, whose row
// keeps its frames.
void CID3v2Tag::RemoveFrames(const KXString& name)
{
    const int mask = m_Header.m_nMajorVersion > kID3v23 ? ID3V2_FIELD_WRITE_V24 : ID3V2_FIELD_WRITE_V23;
    KXPointerArray<CID3v2Field> fields;
    KXPointerArray<CID3v2Frame> frames;
    FindFieldAndFrame(name, fields, frames, /*create=*/true);
    // A frame can match several rows, and one row that allows removal is enough. A front cover
    // also matches the last APIC row, which keeps frames, but is doomed by the first; a back cover
    // matches only the last and stays.
    std::set<const CID3v2Frame*> doomed;
    for (int pair = 0; pair < frames.GetCount(); ++pair)
    {
        // A date that holds more than the year stays where this version writes the year elsewhere.
        const CID3v2Field& field = *fields[pair];
        if (!field.HasFlag(ID3V2_FIELD_KEEP_FRAMES) && (!field.HasFlag(ID3V2_FIELD_YEAR) || field.MeetsMask(mask)))
            doomed.insert(frames[pair]);
    }
    if (m_aryFrames.RemoveIf([&](const CID3v2Frame* frame) { return doomed.contains(frame); }) > 0)
        m_bModified = true;
}

// The bits add up over several calls. The podcast's internal fields are not listed, so the copying
// in UpdatePodcastFrames marks no further change.
void CID3v2Tag::NoteChange(const KXString& name)
{
    const std::pair<const wchar_t*, EPodcastSources> sources[] = {{kFieldFeedURL, PODCAST_FEED},
                                                                  {kFieldComment, PODCAST_COMMENT},
                                                                  {kFieldEpisodeURL, PODCAST_EPISODE},
                                                                  {kFieldDate, PODCAST_DATE}};
    for (const auto& [source, bit] : sources)
    {
        if (name.IsEqualNoCase(source))
            m_nChangedPodcastSources |= bit;
    }
}

// A podcast's frames copy its feed, comment, episode and date. Only what the caller changed is copied again: a frame
// that another program wrote stays as it is, and so does a podcast's frame that its field does not read.
void CID3v2Tag::UpdatePodcastFrames()
{
    const int changed = m_nChangedPodcastSources;
    if (changed == 0)
        return;
    const KXString feed = GetSimple(kFieldFeedURL);
    const bool isPodcast = !feed.IsEmpty();
    // Also true when one feed replaces another; the copying below then fills only those podcast
    // frames that are still empty.
    const bool becamePodcast = isPodcast && (changed & PODCAST_FEED);
    if (changed & PODCAST_FEED)
    {
        // With an empty feed these two calls remove the frames, and the false that Set then gives
        // is no failure.
        Set(kInternalPodcastFeedURL, feed);
        Set(kInternalPodcastFlag, isPodcast ? kPodcastFlagValue : L"");
    }
    if (!isPodcast)
        return;
    // A changed comment alone rewrites only the description. A newly set feed also copies an
    // unchanged comment, provided the podcast has no description yet.
    const auto copy = [&](const wchar_t* internal, const wchar_t* field, int source) {
        if ((changed & source) || (becamePodcast && GetSimple(internal).IsEmpty()))
            Set(internal, GetSimple(field));
    };
    copy(kInternalPodcastDescription, kFieldComment, PODCAST_COMMENT);
    copy(kInternalPodcastEpisodeURL, kFieldEpisodeURL, PODCAST_EPISODE);
    copy(kInternalPodcastDate, kFieldDate, PODCAST_DATE);
}

int CID3v2Tag::KXQSort_Compare(CID3v2Frame** a, CID3v2Frame** b)
{
    const CID3v2Frame& first = **a;
    const CID3v2Frame& second = **b;
    const ERanks rank = GetRank(first);
    if (const int order = rank - GetRank(second); order != 0)
        return order;

    const KXString firstDescription = first.m_mapProperties.GetProperty(kPropertyDescription);
    const KXString secondDescription = second.m_mapProperties.GetProperty(kPropertyDescription);
    int order = 0;
    // Known frames skip both comparisons and are ordered by row alone.
    if (rank == RANK_OTHER)
        order = std::memcmp(first.m_Header.m_aryID, second.m_Header.m_aryID, kID3FrameIDBytes);
    else if (rank != RANK_KNOWN)
        order = CompareDescriptions(firstDescription, secondDescription);
    if (order != 0)
        return order;

    // The position is the row's index in m_aryFields: TIT2 at 0 comes before TALB at 4. A frame
    // without a positioned row, such as APIC, gets the row count, which places it behind these and
    // level with others of its kind.
    const auto getPosition = [&](const CID3v2Frame& frame, const KXString& description) {
        const int row = FindField(frame.m_Header.m_aryID, description, ID3V2_FIELD_SORT_POSITION);
        return row >= 0 ? row : m_aryFields.GetCount();
    };
    return getPosition(first, firstDescription) - getPosition(second, secondDescription);
}

// Keeps the loaded tag's length where the frames fit and the slack is within `maxSlack`; zero or
// less sets no limit. With 3000 bytes of frames in a tag of 10000, a limit of 4096 gives a new
// length of 4096, while a limit of 0 keeps 10000. A new length leaves at least one byte of
// padding: 4096 becomes 8192.
long long CID3v2Tag::GetPaddedLength(long long length, int maxSlack) const
{
    const long long room = m_bufTag.GetSize();
    const bool keepsRoom = m_bLoaded && length <= room && (maxSlack <= 0 || room - length <= maxSlack);
    return keepsRoom ? room : (length / kPaddingBlock + 1) * kPaddingBlock;
}

bool CID3v2Tag::SaveToBuffer(KXBuffer& out, int maxSlack)
{
    out.Empty(/*freeMemory=*/true);
    if (!GetWriteRefusal().IsEmpty())
        return false;
    // Can add and remove frames, so it has to come before the sorting and the count of the length.
    UpdatePodcastFrames();
    // Frames that compare level keep their order, as the first of them gives the field's value.
    std::stable_sort(m_aryFrames.begin(), m_aryFrames.end(),
                     [this](CID3v2Frame* a, CID3v2Frame* b) { return KXQSort_Compare(&a, &b) < 0; });

    long long length = kTagHeaderBytes;
    for (const CID3v2Frame* frame : m_aryFrames)
        length += static_cast<long long>(sizeof(frame->m_Header)) + frame->m_bufData.GetSize();
    length = GetPaddedLength(length, maxSlack);
    // The stored size leaves out the tag header and must fit a synchsafe number. Zeroing the
    // buffer supplies the padding, which a reader recognises by its zeros.
    if (length - kTagHeaderBytes > kMaxSynchsafe || !out.SetSize(length, /*zero=*/true))
        return false;

    // A version 2.2 tag goes out as 2.3, and so does a tag that was not loaded.
    const uint8_t version = m_bLoaded && m_Header.m_nMajorVersion > kID3v23 ? kID3v24 : kID3v23;
    // The remaining bytes are zero, so no flag is set: loading has already restored unsynchronised
    // bodies, and neither an extended header nor a footer is written.
    uint8_t header[kTagHeaderBytes] = {'I', 'D', '3', version};
    // Seven bits go into a byte: a tag of 4096 bytes stores 4086 as 0, 0, 31, 118.
    StoreSynchsafe(header + offsetof(CID3v2TagHeader, m_nSize), static_cast<uint32_t>(length - kTagHeaderBytes));
    uint8_t* next = std::ranges::copy(header, out.GetData()).out;
    // Writes exactly the bytes counted into the length above, so it ends within the buffer, and
    // what is left stays zero.
    for (const CID3v2Frame* frame : m_aryFrames)
    {
        std::memcpy(next, &frame->m_Header, sizeof(frame->m_Header));
        next = std::ranges::copy(frame->m_bufData, next + sizeof(frame->m_Header)).out;
    }
    return true;
}
