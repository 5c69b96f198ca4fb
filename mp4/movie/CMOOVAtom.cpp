/*
 * Keeps the movie's header and track list, merges tracks by media type and checks that samples do
 * not overlap. Verify fills both from the children, and the track lookup used by merging and
 * checking depends on it.
 */
#include "mp4/movie/CMOOVAtom.h"

std::unique_ptr<CAtom> CMOOVAtom::Copy(CAtom* parent) const
{
    auto copy = CopyOf(*this, parent);
    // Points the copy's header and track list at its own children. Level 0 leaves out the sample
    // check.
    copy->Verify(nullptr, 0);
    return copy;
}

void CMOOVAtom::Verify(const MediaDataList* mediaData, int level)
{
    // Without this, a second Verify would list each track twice.
    m_aryTracks.RemoveAll();
    m_pHeader = OneChild<CMVHDAtom>("mvhd"_4cc);
    for (CAtom* child : GetChildren())
    {
        if (auto* track = dynamic_cast<CTRAKAtom*>(child))
        {
            track->Verify(mediaData, level);
            m_aryTracks.Add(track);
        }
    }
    // Needs the finished track list, and leaves the walks of the first sound and video tracks at
    // their ends.
    if (level != 0)
        CheckChunks();
}

void CMOOVAtom::AppendMultiple(const CAtom* child)
{
    const auto* track = dynamic_cast<const CTRAKAtom*>(child);
    if (!track)
        throw Exception(L"MOOVAtom Append not finished %s", child->GetTypeString());

    const MEDIA_TYPES type = track->MediaType();
    if (type == MEDIA_TYPE_OTHER)
        return;
    CTRAKAtom* own = GetFirstTrack(type);
    if (!own)
        throw Exception(L"MOOVAtom has no track of type %c to append to", type);
    own->Append(track);
}

// Positions and ends are whole 64-bit values: a movie with 64-bit chunk offsets has samples past 4 GiB, where 32-bit
// ones would wrap, finding overlaps that are not there and missing a sample that runs over the 4 GiB mark into the
// next.
void CMOOVAtom::CheckChunks()
{
    CTRAKAtom* audio = GetFirstTrack(MEDIA_TYPE_AUDIO);
    CTRAKAtom* video = GetFirstTrack(MEDIA_TYPE_VIDEO);
    for (uint64_t previousEnd = 0;;)
    {
        const bool moreAudio = audio && audio->HasMoreSamples();
        const bool moreVideo = video && video->HasMoreSamples();
        if (!moreAudio && !moreVideo)
            return;

        // Takes whichever next sample lies first in the file; on a tie the video goes first. After
        // a sample at 100 of 50 bytes, one at 120 throws and one at 150 passes.
        const bool audioFirst = moreAudio && (!moreVideo || audio->GetSamplePosition() < video->GetSamplePosition());
        CTRAKAtom* track = audioFirst ? audio : video;
        uint64_t position;
        uint32_t size, duration;
        track->GetSampleInfo(position, size, duration);
        if (position < previousEnd)
            throw Exception(L"Overlapping samples");
        previousEnd = position + size;
        track->NextSample();
    }
}

CTRAKAtom* CMOOVAtom::GetFirstTrack(MEDIA_TYPES type) const
{
    for (CTRAKAtom* track : m_aryTracks)
    {
        if (track->MediaType() == type)
            return track;
    }
    return nullptr;
}
