#pragma once

#include "mp4/movie/DataReferences.h"
#include "mp4/movie/TimedHeaders.h"
#include "mp4/samples/CSTBLAtom.h"

// "hdlr": what kind of media, or of metadata, its neighbours describe.
class CHDLRAtom : public CFullAtom
{
public:
    explicit CHDLRAtom(CAtomBody& body);
    CHDLRAtom(uint32_t handlerType, CAtom* parent);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom* other) override;

    uint32_t GetHandlerType() const { return m_nHandlerType; }

private:
    uint32_t m_nComponentType = 0;
    uint32_t m_nHandlerType = 0;
    std::array<uint8_t, 12> m_aryReserved = {};
    ByteVector m_aryName;
    bool m_bRaw = false;
    ByteVector m_aryRawBody; // Stands for all of the above in an atom too short for them.
};

// "minf": where a track's samples are.
class CMINFAtom : public CPlainContainerAtom
{
public:
    explicit CMINFAtom(CAtomBody& body) : CPlainContainerAtom(body) {}
    explicit CMINFAtom(CAtom* parent) : CPlainContainerAtom("minf"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    using CAtom::Verify;
    // Gives the sample table, also through the last argument unless that is null.
    CSTBLAtom* Verify(const MediaDataList* mediaData, int level, CSTBLAtom** sampleTable);

    CFullAtom* AddMediaHdr(std::unique_ptr<CFullAtom> header) { return AddChild(std::move(header)); }
    CDINFAtom* AddDataInfo(std::unique_ptr<CDINFAtom> information) { return AddChild(std::move(information)); }
    CSTBLAtom* AddSTBL(std::unique_ptr<CSTBLAtom> table) { return AddChild(std::move(table)); }

    // True when the chunk offsets are not positions in this file.
    bool GetIsDataElsewhere() const;
    // Both need Verify.
    MEDIA_TYPES MediaType() const { return m_pSampleTable->MediaType(); }
    uint64_t GetDuration() const { return m_pSampleTable ? m_pSampleTable->GetDuration() : 0; }

protected:
    void PrintLabel(FILE* file) const override { std::fputs("MINF", file); }

private:
    CAtomLink<CSTBLAtom> m_pSampleTable;
};

// "mdia": a track's time scale, kind and samples.
class CMDIAAtom : public CPlainContainerAtom
{
public:
    explicit CMDIAAtom(CAtomBody& body) : CPlainContainerAtom(body) {}
    explicit CMDIAAtom(CAtom* parent) : CPlainContainerAtom("mdia"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    using CAtom::Verify;
    // Gives the sample table, also through the last argument unless that is null.
    CSTBLAtom* Verify(const MediaDataList* mediaData, int level, CSTBLAtom** sampleTable);

    CMDHDAtom* AddMdiaHdr(std::unique_ptr<CMDHDAtom> header) { return AddChild(std::move(header)); }
    CHDLRAtom* AddHdlr(std::unique_ptr<CHDLRAtom> handler) { return AddChild(std::move(handler)); }
    CMINFAtom* AddMinf(std::unique_ptr<CMINFAtom> information) { return AddChild(std::move(information)); }

    // By the handler, or else by the sample descriptions. Needs Verify.
    MEDIA_TYPES MediaType() const;

protected:
    void PrintLabel(FILE* file) const override;

private:
    CAtomLink<CMDHDAtom> m_pHeader;
    CAtomLink<CMINFAtom> m_pInformation;
};
