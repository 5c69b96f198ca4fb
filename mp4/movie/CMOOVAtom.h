#pragma once

#include "mp4/movie/CTRAKAtom.h"

// "moov": the movie header and the tracks. Its getters need Verify, which a copy has been through.
class CMOOVAtom : public CPlainContainerAtom
{
public:
    explicit CMOOVAtom(CAtomBody& body) : CPlainContainerAtom(body) {}
    explicit CMOOVAtom(CAtom* parent) : CPlainContainerAtom("moov"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override;
    // A level other than 0 includes CheckChunks.
    void Verify(const MediaDataList* mediaData, int level) override;
    // Merges a sound or video track into the first of its kind, and ignores other tracks.
    void AppendMultiple(const CAtom* child) override;

    // Walks the first sound and the first video track to their ends, and throws when two samples overlap.
    void CheckChunks();

    CMVHDAtom* AddMVHD(std::unique_ptr<CMVHDAtom> header) { return AddChild(std::move(header)); }
    CTRAKAtom* AddTrack(std::unique_ptr<CTRAKAtom> track) { return AddChild(std::move(track)); }

    CMVHDAtom* GetHeader() const { return m_pHeader; }
    uint32_t GetTimescale() const { return m_pHeader ? m_pHeader->GetTimescale() : 0; }
    const KXPointerArray<CTRAKAtom>& GetTracks() const { return m_aryTracks; }
    // Null when there is none.
    CTRAKAtom* GetFirstTrack(MEDIA_TYPES type) const;

protected:
    void PrintLabel(FILE* file) const override { std::fputs("MOOV", file); }

private:
    CAtomLink<CMVHDAtom> m_pHeader;
    KXPointerArray<CTRAKAtom> m_aryTracks;
};
