/*
 * Builds the atoms of a movie with one ALAC track while its samples are being written. The
 * constructor sets up the whole tree, AddSample records each packet and closes a chunk when it is
 * full, and Finish, called once after the last sample, closes the remaining chunk and fills in
 * durations and bit rate.
 */
#include "mp4/CALACTrackBuilder.h"

#include "audio/WaveFormat.h"
#include "codecs/alac/ALACSpecificConfig.h"
#include "mp4/descriptions/SoundEntries.h"
#include "mp4/movie/MediaKindHeaders.h"

// The tree takes over every atom made here and the builder keeps pointers into it, so the movie
// and the media data must outlive the builder.
CALACTrackBuilder::CALACTrackBuilder(CMOOVAtom& movie, CMDATAtom& mediaData, const tWAVEFORMATEX& format)
    : m_MediaData(mediaData), m_nChunkStart(mediaData.GetStart())
{
    m_pMovieHeader = movie.AddMVHD(std::make_unique<CMVHDAtom>(&movie));
    CTRAKAtom* track = movie.AddTrack(std::make_unique<CTRAKAtom>(&movie));
    m_pTrackHeader = track->AddTrackHeader(std::make_unique<CTKHDAtom>(track));
    m_pTrackHeader->SetTrackID(m_pMovieHeader->TakeTrackID());

    CMDIAAtom* media = track->AddMdia(std::make_unique<CMDIAAtom>(track));
    m_pMediaHeader = media->AddMdiaHdr(std::make_unique<CMDHDAtom>(media));
    // With the sample rate as timescale, one unit of time is one frame, and durations are plain
    // frame counts.
    m_pMediaHeader->SetTimescale(format.nSamplesPerSec);
    media->AddHdlr(std::make_unique<CHDLRAtom>("soun"_4cc, media));

    CMINFAtom* information = media->AddMinf(std::make_unique<CMINFAtom>(media));
    information->AddMediaHdr(std::make_unique<CSMHDAtom>(information));
    CDINFAtom* dataInformation = information->AddDataInfo(std::make_unique<CDINFAtom>("dinf"_4cc, information));
    CDREFAtom* references = dataInformation->AddChild(std::make_unique<CDREFAtom>(dataInformation));
    references->AddDataEntry(std::make_unique<CDataEntryAtom>("url "_4cc, references));
    BuildSampleTable(*information->AddSTBL(std::make_unique<CSTBLAtom>(information)), format);
}

void CALACTrackBuilder::BuildSampleTable(CSTBLAtom& table, const tWAVEFORMATEX& format)
{
    m_pDescriptions = table.AddSampleDescriptionChild(std::make_unique<CSTSDAtom>(&table));
    m_pTimeToSample = table.AddTimeToSampleChild(std::make_unique<CSTTSAtom>(&table));
    m_pSampleToChunk = table.AddSampleToChunkChild(std::make_unique<CSTSCAtom>(&table));
    m_pSampleSizes = table.AddSampleSizeChild(std::make_unique<CSTSZAtom>(&table));
    m_pChunkOffsets = table.AddChunkOffsetChild(std::make_unique<CSTCOAtom>(&table));

    // The format is packed, so its fields are copied before anything takes a reference to them.
    const uint16_t channels = format.nChannels;
    const uint16_t bits = format.wBitsPerSample;
    const uint32_t rate = format.nSamplesPerSec;
    auto entry = std::make_unique<CSOUNAtomGeneral>("alac"_4cc, m_pDescriptions, channels, bits, rate);
    entry->AddDescriptor(std::make_unique<CALACDesc>(entry.get()));
    m_pDescriptions->AddSampleEntry(std::move(entry));

    // Holds what the format tells; Finish passes in the final config.
    ALACSpecificConfig config;
    config.bitDepth = static_cast<uint8_t>(bits);
    config.channels = static_cast<uint8_t>(channels);
    config.sampleRate = rate;
    m_pDescriptions->UpdateALACSpecificConfig(config);
}

void CALACTrackBuilder::AddSample(uint32_t bytes, uint32_t frames)
{
    // Comes before CloseChunk, which takes the next chunk's start from the size of the media data.
    m_MediaData.Extend(bytes);
    m_pTimeToSample->AddSample(frames);
    m_pSampleSizes->AddSamples(bytes, 1);
    // A track header counts in the movie's timescale, which Finish sets to the sample rate, so
    // frames can be added directly.
    m_pTrackHeader->SetDuration(m_pTrackHeader->GetDuration() + frames);
    if (++m_nSamplesInChunk == kSamplesPerChunk)
        CloseChunk();
}

void CALACTrackBuilder::CloseChunk()
{
    m_pChunkOffsets->AddChunk(m_nChunkStart, &m_MediaData);
    // The offset has been added just before, so the number of chunks is this chunk's own number,
    // counted from 1.
    m_pSampleToChunk->AddChunk(m_pChunkOffsets->NumberChunks(), m_nSamplesInChunk, /*descriptionIndex=*/1);
    // Media data that starts at 1000 and has a total size of 300 puts the next chunk at 1300.
    m_nChunkStart = m_MediaData.GetStart() + m_MediaData.GetTotalSize();
    m_nSamplesInChunk = 0;
}

void CALACTrackBuilder::Finish(ALACSpecificConfig& config, uint64_t totalEncodedBytes)
{
    // Samples of a partly filled chunk would otherwise have no offset. A count of 0 adds no empty
    // chunk.
    if (m_nSamplesInChunk > 0)
        CloseChunk();

    config.averageBitRate = 0;
    // Without frames the average stays 0 and nothing is divided by zero.
    if (const uint64_t frames = m_pTimeToSample->GetDuration(); frames > 0)
    {
        const uint32_t rate = m_pMediaHeader->GetTimescale();
        m_pMediaHeader->SetDuration(frames);
        m_pMovieHeader->SetDuration(frames);
        m_pMovieHeader->SetTimescale(rate);
        // 192000 bytes in 96000 frames are 16 bits per frame, which at 48000 frames per second
        // makes 768000 bits per second.
        const double bitsPerFrame = static_cast<double>(totalEncodedBytes) / static_cast<double>(frames) * CHAR_BIT;
        config.averageBitRate = static_cast<uint32_t>(static_cast<int64_t>(bitsPerFrame * rate));
    }
    m_pDescriptions->UpdateALACSpecificConfig(config);
}
