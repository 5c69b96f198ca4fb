#pragma once

#include "mp4/base/CContainerAtom.h"

struct ALACSpecificConfig;
class CSampleEntryAtom;
class CSOUNAtom;
class CVIDEAtom;

// "stsd": the ways in which a track's samples are coded.
class CSTSDAtom : public CFullAtom
{
public:
    explicit CSTSDAtom(CAtomBody& body);
    explicit CSTSDAtom(CAtom* parent) : CFullAtom("stsd"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    // Decides the media type. Sound and video entries side by side throw.
    void Verify(const MediaDataList* mediaData, int level) override;
    void AppendRoot(const CAtom* other) override;

    MEDIA_TYPES MediaType() const { return m_MediaType; }
    // The entry that decided the media type, or null when it is not of that class.
    CSOUNAtom* GetSOUNAtom() const;
    CVIDEAtom* GetVIDEAtom() const;

    void AddSampleEntry(std::unique_ptr<CSampleEntryAtom> entry);
    // Does nothing without an Apple Lossless entry that has a configuration.
    void UpdateALACSpecificConfig(const ALACSpecificConfig& config);

private:
    uint32_t m_nEntryCount = 0; // As declared, whatever the number of children.
    MEDIA_TYPES m_MediaType = MEDIA_TYPE_OTHER;
    CAtomLink<CAtom> m_pFirstEntry;
};
