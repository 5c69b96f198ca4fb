#pragma once

#include "mp4/movie/MediaAtoms.h"

// "trak": one track, and a walk over its samples. Its getters need Verify, which also restarts the walk.
class CTRAKAtom : public CPlainContainerAtom
{
public:
    explicit CTRAKAtom(CAtomBody& body) : CPlainContainerAtom(body) {}
    explicit CTRAKAtom(CAtom* parent) : CPlainContainerAtom("trak"_4cc, parent) {}

    // The copy is verified, so its parent must be a movie.
    std::unique_ptr<CAtom> Copy(CAtom* parent) const override;
    void Verify(const MediaDataList* mediaData, int level) override;

    CTKHDAtom* AddTrackHeader(std::unique_ptr<CTKHDAtom> header) { return AddChild(std::move(header)); }
    CMDIAAtom* AddMdia(std::unique_ptr<CMDIAAtom> media) { return AddChild(std::move(media)); }

    CTKHDAtom* GetHeader() const { return m_pHeader; }
    CSTBLAtom* GetSampleTable() const { return m_pSampleTable; }
    CSOUNAtom* GetSOUNAtom() const { return m_pSampleTable->GetSOUNAtom(); }
    CVIDEAtom* GetVIDEAtom() const { return m_pSampleTable->GetVIDEAtom(); }
    MEDIA_TYPES MediaType() const { return m_pMedia->MediaType(); }
    // The movie's.
    uint32_t GetTimescale() const;

    bool HasMoreSamples() const { return m_nSample < m_pSampleTable->NumberSamples(); }
    uint64_t GetSamplePosition() const { return m_pSampleTable->GetSamplePosition(m_nSample); }
    uint32_t GetSampleInfo(uint64_t& position, uint32_t& size, uint32_t& duration) const
    {
        return m_pSampleTable->GetSampleInfo(m_nSample, position, size, duration);
    }
    void NextSample() { ++m_nSample; }

protected:
    void PrintLabel(FILE* file) const override { std::fputs("TRAK", file); }

private:
    CAtomLink<CTKHDAtom> m_pHeader;
    CAtomLink<CMDIAAtom> m_pMedia;
    CAtomLink<CSTBLAtom> m_pSampleTable;
    CAtomLink<CAtom> m_pMovie; // Not yet a CMOOVAtom while that is copying its children.
    uint32_t m_nSample = 0;
};

using CTREFAtom = CLabelledAtom<"TREF">;

// "hint", "mpod" or "sync": the tracks that a track refers to in that way.
class CTrackReferenceTypeAtom : public CAtom
{
public:
    explicit CTrackReferenceTypeAtom(CAtomBody& body);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    // Only warns, on standard error.
    void Append(const CAtom* other) override;

private:
    std::vector<uint32_t> m_aryTrackIDs;
};
