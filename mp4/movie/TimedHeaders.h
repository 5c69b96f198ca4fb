#pragma once

#include "mp4/base/CContainerAtom.h"

#include <array>

class CTRAKAtom;

// In rows: 16.16 fixed point, but 2.30 in the last column.
using DisplayMatrix = std::array<uint32_t, 9>;

// What the headers of a movie, a track and a track's media share. Times are seconds since 1904-01-01 00:00 UTC.
class CTimedHeaderAtom : public CFullAtom
{
public:
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;

    uint64_t GetCreationTime() const { return m_nCreationTime; }
    uint64_t GetModificationTime() const { return m_nModificationTime; }
    uint64_t GetDuration() const { return m_nDuration; }
    // A duration beyond 32 bits makes a version 0 header version 1, whose field holds it: written into the 32 bits
    // of version 0, a long file's length would come out as what is left over a multiple of 2^32.
    void SetDuration(uint64_t duration);

protected:
    static constexpr uint32_t kDefaultTimescale = 44100;
    static constexpr uint32_t kFixedOne = 0x10000; // 16.16
    static constexpr uint16_t kFullVolume = 0x100; // 8.8
    static constexpr DisplayMatrix kIdentity = {kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, 0x40000000};

    // The duration comes later in the body, so the derived class reads and writes it.
    explicit CTimedHeaderAtom(CAtomBody& body);
    // Created and modified now.
    CTimedHeaderAtom(uint32_t type, CAtom* parent, uint8_t version, uint32_t flags = 0);

    double GetSeconds(uint32_t timescale) const { return static_cast<double>(m_nDuration) / timescale; }

    uint64_t m_nDuration = 0;

private:
    uint64_t m_nCreationTime;
    uint64_t m_nModificationTime;
};

// "mvhd"
class CMVHDAtom : public CTimedHeaderAtom
{
public:
    explicit CMVHDAtom(CAtomBody& body);
    explicit CMVHDAtom(CAtom* parent, uint8_t version = 0) : CTimedHeaderAtom("mvhd"_4cc, parent, version) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    // Adds the durations, whatever their time scales.
    void Append(const CAtom* other) override;

    uint32_t GetTimescale() const { return m_nTimescale; }
    void SetTimescale(uint32_t timescale) { m_nTimescale = timescale; }
    uint32_t TakeTrackID() { return m_nNextTrackID++; }

private:
    uint32_t m_nTimescale = kDefaultTimescale;
    uint32_t m_nRate = kFixedOne;
    uint16_t m_nVolume = kFullVolume;
    Reserved<10> m_aryReserved = {};
    DisplayMatrix m_aryMatrix = kIdentity;
    std::array<uint32_t, 6> m_aryPlayerTimes = {}; // Preview, poster, selection and current time.
    uint32_t m_nNextTrackID = 1;
};

// "tkhd". Its duration is in the movie's time scale.
class CTKHDAtom : public CTimedHeaderAtom
{
public:
    explicit CTKHDAtom(CAtomBody& body);
    explicit CTKHDAtom(CAtom* parent, uint8_t version = 0);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void Verify(const MediaDataList* mediaData, int level) override;
    void AppendRoot(const CAtom* other) override;

    uint32_t GetTrackID() const { return m_nTrackID; }
    void SetTrackID(uint32_t id) { m_nTrackID = id; }

private:
    uint32_t m_nTrackID = 1;
    Reserved<4> m_aryReservedAfterID = {};
    Reserved<8> m_aryReservedAfterDuration = {};
    Reserved<2> m_aryReservedAfterVolume = {};
    uint16_t m_nLayer = 0;
    uint16_t m_nAlternateGroup = 0;
    uint16_t m_nVolume = kFullVolume;
    DisplayMatrix m_aryMatrix = kIdentity;
    uint32_t m_nWidth = 0; // 16.16, like the height.
    uint32_t m_nHeight = 0;
    CAtomLink<CTRAKAtom> m_pTrack;
};

// "mdhd"
class CMDHDAtom : public CTimedHeaderAtom
{
public:
    explicit CMDHDAtom(CAtomBody& body);
    explicit CMDHDAtom(CAtom* parent, uint8_t version = 0) : CTimedHeaderAtom("mdhd"_4cc, parent, version) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom* other) override;

    uint32_t GetTimescale() const { return m_nTimescale; }
    void SetTimescale(uint32_t timescale) { m_nTimescale = timescale; }

private:
    static constexpr uint16_t kUndeterminedLanguage = 0x55C4; // "und", five bits a letter.

    uint32_t m_nTimescale = kDefaultTimescale;
    uint16_t m_nLanguage = kUndeterminedLanguage;
    Reserved<2> m_aryQuality = {}; // Reserved in the ISO form.
};
